/*
 * Builds and recognises the fixed-size version reply, a marker byte followed by zero-padded text.
 */
#include "protocol/version_reply.h"

#include <algorithm>
#include <cstring>

#include "protocol/reply_bytes.h"

namespace quivan {

std::array<uint8_t, kVersionReplySize> SerializeVersionReply(
    const std::array<uint8_t, kVersionReplyTextBytes>& version) {
    std::array<uint8_t, kVersionReplySize> reply{kReplyNewerClient};
    std::copy(version.begin(), version.end(), reply.begin() + 1);
    return reply;
}

std::optional<std::string> ParseVersionReply(const uint8_t* reply, size_t length) {
    // The length is tested first, so reply[0] is not read from an empty buffer.
    if (length != kVersionReplySize || reply[0] != kReplyNewerClient)
        return std::nullopt;
    const char* text = reinterpret_cast<const char*>(reply + 1);
    // A 15-byte text has no terminator, hence the bounded search.
    return std::string(text, strnlen(text, kVersionReplyTextBytes));
}

}  // namespace quivan
