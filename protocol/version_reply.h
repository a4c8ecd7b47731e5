// The version reply (to command 9): 16 bytes, 0x02 and the first 15 bytes of the version
// text of the phone app the host holds (zero-padded).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quivan {

inline constexpr size_t kVersionReplySize = 16;
inline constexpr size_t kVersionReplyTextBytes = kVersionReplySize - 1;

std::array<uint8_t, kVersionReplySize> SerializeVersionReply(
    const std::array<uint8_t, kVersionReplyTextBytes>& version);
// The version text (up to its first zero byte), or nothing when the bytes are no version
// reply.
std::optional<std::string> ParseVersionReply(const uint8_t* reply, size_t length);

}  // namespace quivan
