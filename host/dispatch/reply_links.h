// Where the dispatcher's answers go: one datagram to the sender of the packet being answered
// (link kind 1), or the Bluetooth connection (any other link kind).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/ipv4.h"
#include "host/connection/datagram_sender.h"
#include "host/connection/network.h"

namespace quivan {

class ReplyLinks {
public:
    explicit ReplyLinks(DatagramSender& datagram) : datagram_(datagram) {}

    // The Bluetooth transport, or null while there is none.
    void SetBluetooth(CNetwork* bluetooth) { bluetooth_.store(bluetooth); }
    // Logs every answer.
    void SetTrace(bool trace) { trace_ = trace; }

    // Answers on the link the request names; the byte count or -1.
    int Reply(uint8_t link_kind, Ipv4 sender, const uint8_t* bytes, int length);
    // Answers on the datagram link whatever the request's link byte says.
    int ReplyOnDatagram(Ipv4 sender, const uint8_t* bytes, int length);
    // The peer's address text on the named link (the sender's dotted address on Wi-Fi).
    std::u16string PeerText(uint8_t link_kind, Ipv4 sender, int capacity);

private:
    DatagramSender& datagram_;
    std::atomic<CNetwork*> bluetooth_{nullptr};
    bool trace_ = false;
};

}  // namespace quivan
