// PhoneLink: what the host's own code asks of a link to a phone that carries data: send,
// receive, stop, and which kind of link it is. Every transport (CNetwork) is one; the packet
// queue and the features take a PhoneLink, so that their tests fill in only these five.
// Results are return codes, never exceptions.
#pragma once

#include <cstdint>

#include "base/ipv4.h"

namespace quivan {

class PhoneLink {
public:
    virtual ~PhoneLink() = default;

    // One blocking send of the whole buffer; 0 or -1.
    virtual int Send(const uint8_t* bytes, int length, int* sent) = 0;
    // The byte count or -1.
    virtual int SendBytes(const uint8_t* bytes, int length) = 0;
    // One receive of at most capacity bytes; returns 0 or the socket error code. received is
    // the byte count (-1 on failure); sender the IPv4 address of a datagram's sender, 0 for
    // stream links.
    virtual int Receive(uint8_t* buffer, int capacity, int* received, Ipv4* sender) = 0;
    // Ends the link's traffic: wakes every thread blocked on it.
    virtual void Shutdown() = 0;
    // The link kind (protocol/link_kind.h).
    virtual int GetLinkKind() = 0;
};

}  // namespace quivan
