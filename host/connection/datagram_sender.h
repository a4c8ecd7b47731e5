// Sends one datagram to a phone's reply port: how answers reach the phone that asked.
#pragma once

#include <cstdint>

#include "base/ipv4.h"

namespace quivan {

class DatagramSender {
public:
    virtual ~DatagramSender() = default;
    // The byte count or -1.
    virtual int SendBytesTo(Ipv4 address, const uint8_t* bytes, int length) = 0;
};

}  // namespace quivan
