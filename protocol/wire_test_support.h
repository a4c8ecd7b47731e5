// Helpers for the wire's table tests: each field of an expected message spelled out as bytes,
// one field a line.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "protocol/command_packet.h"

namespace quivan {

// A command packet as the queue hands it on: the bytes, zero past them.
inline CommandPacket PacketOf(const std::vector<uint8_t>& bytes) {
    CommandPacket packet;
    std::copy(bytes.begin(), bytes.end(), packet.bytes.begin());
    packet.length = static_cast<int>(bytes.size());
    return packet;
}

inline std::vector<uint8_t> Be32(uint32_t value) {
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

inline std::vector<uint8_t> Le32(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

// UTF-16LE units, without a terminator.
inline std::vector<uint8_t> Units(std::u16string_view text) {
    std::vector<uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

inline std::vector<uint8_t> Bytes(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

inline std::vector<uint8_t> Zeros(size_t count) {
    return std::vector<uint8_t>(count, 0);
}

// The fields one after the other.
inline std::vector<uint8_t> Spell(std::initializer_list<std::vector<uint8_t>> fields) {
    std::vector<uint8_t> all;
    for (const auto& field : fields)
        all.insert(all.end(), field.begin(), field.end());
    return all;
}

}  // namespace quivan
