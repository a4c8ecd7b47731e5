// What admission and the confirmation need of the links and of the admitted senders.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/ipv4.h"

namespace quivan {

struct AdmissionLinks {
    // Sends bytes on the link the request named (kind 1: one datagram to sender).
    std::function<int(uint8_t link_kind, Ipv4 sender, const uint8_t* bytes, int length)> reply;
    // The peer's address text on that link, at most capacity characters.
    std::function<std::u16string(uint8_t link_kind, Ipv4 sender, int capacity)> peer_text;
    // Marks the sender admitted (0: the Bluetooth connection).
    std::function<void(Ipv4 sender)> admit_sender;
};

}  // namespace quivan
