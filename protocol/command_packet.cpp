/*
 * Finds the link kind and the text in a received command packet, and builds the packets a phone
 * sends. The text and ping builders zero-fill the full packet size, so the last byte, where the
 * reader looks, really holds the link kind.
 */
#include "protocol/command_packet.h"

#include <algorithm>
#include <cstring>

namespace quivan {

uint8_t CommandPacket::LinkByte() const {
    switch (Code()) {
        case kCmdNameText0:
        case kCmdNameText1:
        case kCmdClientOsText:
        case kCmdPing:
        case kCmdClientVersionText:
            // The position is fixed, whatever length says: a ping that arrived shorter than 1024
            // bytes yields 0 here.
            return bytes[kSize - 1];
        default:
            return bytes[1];
    }
}

std::string CommandText(const CommandPacket& packet) {
    const char* text = reinterpret_cast<const char*>(packet.bytes.data() + 1);
    // The bound lets a text that fills all 1022 bytes do without a terminator.
    return std::string(text, strnlen(text, kCommandTextBytes));
}

std::vector<uint8_t> SerializeTextCommand(uint8_t code, std::string_view text, uint8_t link_kind) {
    std::vector<uint8_t> packet(CommandPacket::kSize, 0);
    packet[0] = code;
    std::copy_n(text.begin(), std::min<size_t>(text.size(), kCommandTextBytes), packet.begin() + 1);
    packet[CommandPacket::kSize - 1] = link_kind;
    return packet;
}

std::vector<uint8_t> SerializePing(uint8_t link_kind) {
    std::vector<uint8_t> packet(CommandPacket::kSize, 0);
    packet[0] = kCmdPing;
    packet[CommandPacket::kSize - 1] = link_kind;
    return packet;
}

std::vector<uint8_t> SerializeLinkCommand(uint8_t code, uint8_t link_kind) {
    return {code, link_kind};
}

}  // namespace quivan
