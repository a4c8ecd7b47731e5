/*
 * Converts a package size to and from eight little-endian bytes, handled as two 32-bit halves with
 * the low half first.
 */
#include "protocol/client_update.h"

#include "base/byte_order.h"

namespace quivan {

std::array<uint8_t, kPackageSizeBytes> SerializePackageSize(uint64_t size) {
    std::array<uint8_t, kPackageSizeBytes> bytes{};
    WriteLE32(bytes.data(), static_cast<uint32_t>(size));
    WriteLE32(bytes.data() + 4, static_cast<uint32_t>(size >> 32));
    return bytes;
}

uint64_t ParsePackageSize(const uint8_t* bytes) {
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined. Halves 2 and 1
    // give 4294967298.
    return uint64_t{ReadLE32(bytes + 4)} << 32 | ReadLE32(bytes);
}

}  // namespace quivan
