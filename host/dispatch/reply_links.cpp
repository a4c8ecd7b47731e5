/*
 * Sends an answer over the link its request came in on, and gives the peer's address as text.
 * Reply branches on the link kind: Wi-Fi goes to ReplyOnDatagram, anything else to the current
 * Bluetooth pointer, and both paths log and return -1 when there is nowhere to send.
 */
#include "host/dispatch/reply_links.h"

#include <vector>

#include "base/log.h"

namespace quivan {

int ReplyLinks::Reply(uint8_t link_kind, Ipv4 sender, const uint8_t* bytes, int length) {
    if (link_kind == kLinkWifiDatagram)
        return ReplyOnDatagram(sender, bytes, length);
    // Loaded once, so the null check and the send use the same pointer even if SetBluetooth runs
    // in between.
    CNetwork* bluetooth = bluetooth_.load();
    if (!bluetooth) {
        Log("answer 0x%02X for link %u dropped: no Bluetooth link", bytes[0], link_kind);
        return -1;
    }
    int result = bluetooth->SendBytes(bytes, length);
    if (trace_)
        Log("answered 0x%02X (%d bytes) on the Bluetooth link: %d", bytes[0], length, result);
    return result;
}

int ReplyLinks::ReplyOnDatagram(Ipv4 sender, const uint8_t* bytes, int length) {
    if (sender == 0) {
        // A packet from the Bluetooth connection has no datagram address to answer.
        Log("answer 0x%02X dropped: the request came from no datagram sender", bytes[0]);
        return -1;
    }
    int result = datagram_.SendBytesTo(sender, bytes, length);
    if (trace_) {
        Log("answered 0x%02X (%d bytes) to %s: %d", bytes[0], length, FormatIpv4(sender).c_str(),
            result);
    }
    return result;
}

std::u16string ReplyLinks::PeerText(uint8_t link_kind, Ipv4 sender, int capacity) {
    // Zero-filled, so the result is empty text when neither branch writes. The capacity must be at
    // least 1, because the return reads up to the first zero.
    std::vector<char16_t> text(static_cast<size_t>(capacity), u'\0');
    if (link_kind == kLinkWifiDatagram) {
        std::string dotted = FormatIpv4(sender);
        // Widening char by char is enough: a dotted address is plain ASCII.
        std::u16string wide(dotted.begin(), dotted.end());
        CopyToTextBuffer(text.data(), capacity, wide.data(), static_cast<int>(wide.size()));
    } else if (CNetwork* bluetooth = bluetooth_.load()) {
        bluetooth->GetPeerText(text.data(), capacity);
    }
    return std::u16string(text.data());
}

}  // namespace quivan
