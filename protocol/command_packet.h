// A command packet of the main link as the dispatcher takes it from the command queue: up to
// 1024 bytes, byte 0 the command code, zero past what arrived. Most commands carry the
// sender's link kind in byte 1; the text commands (0, 1, 7, 9) carry their text from byte 1
// and, like the ping (8), the link kind in the last byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/ipv4.h"
#include "protocol/command_codes.h"

namespace quivan {

struct CommandPacket {
    static constexpr int kSize = 1024;
    // Bytes beyond length are zero.
    std::array<uint8_t, kSize> bytes{};
    // Bytes the link delivered, 1 to kSize.
    int length = 0;
    // The datagram's sender; 0 for a packet from the Bluetooth connection.
    Ipv4 sender = 0;

    uint8_t Code() const { return bytes[0]; }
    // The link kind byte: byte 1 for most commands, the last byte for the text commands and
    // the ping.
    uint8_t LinkByte() const;
};

// The text of a text command: bytes 1 to 1022 up to the first zero byte, so that the link
// kind in byte 1023 never becomes part of it.
inline constexpr int kCommandTextBytes = CommandPacket::kSize - 2;
std::string CommandText(const CommandPacket& packet);

// A text command (0, 1, 7 or 9) of 1024 bytes: the code, the text (cut to 1022 bytes), the
// link kind in the last byte.
std::vector<uint8_t> SerializeTextCommand(uint8_t code, std::string_view text, uint8_t link_kind);
// The ping (8) of 1024 bytes, the link kind in the last byte.
std::vector<uint8_t> SerializePing(uint8_t link_kind);
// A command with nothing but its link byte (the update server's start, 10): 2 bytes.
std::vector<uint8_t> SerializeLinkCommand(uint8_t code, uint8_t link_kind);

}  // namespace quivan
