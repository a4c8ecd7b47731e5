/*
 * Converts a file size to and from its two-word form, in which byte order and word order run
 * opposite ways.
 */
#include "protocol/fetch_size.h"

#include "base/byte_order.h"

namespace quivan {

namespace {
constexpr size_t kLowWordOffset = 0;
constexpr size_t kHighWordOffset = 4;
}  // namespace

std::array<uint8_t, kFetchSizeBytes> SerializeFetchSize(uint64_t size) {
    std::array<uint8_t, kFetchSizeBytes> bytes;
    WriteBE32(bytes.data() + kLowWordOffset, static_cast<uint32_t>(size));
    WriteBE32(bytes.data() + kHighWordOffset, static_cast<uint32_t>(size >> 32));
    return bytes;
}

uint64_t ParseFetchSize(const uint8_t* bytes) {
    // The high word is widened before the shift; shifting a 32-bit value by 32 is undefined.
    return uint64_t{ReadBE32(bytes + kHighWordOffset)} << 32 | ReadBE32(bytes + kLowWordOffset);
}

}  // namespace quivan
