/*
 * Pins the update download's wire form: the size is serialized, compared with bytes spelled out
 * word by word, then parsed back from those same bytes.
 */
#include "protocol/client_update.h"

#include <gtest/gtest.h>

#include <cstring>

#include "protocol/wire_test_support.h"

namespace quivan {
namespace {

TEST(PackageSize, IsSixtyFourBitLittleEndian) {
    // Both halves are non-zero and differ, so swapped words or a size cut to 32 bits would fail.
    const uint64_t size = 0x0000000123456789ull;
    const auto bytes = SerializePackageSize(size);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()),
              Spell({
                  Le32(0x23456789),  // low 32 bits, little-endian
                  Le32(0x00000001),  // high 32 bits
              }));
    EXPECT_EQ(ParsePackageSize(bytes.data()), size);
}

TEST(UpdateRequest, IsTheWordUpdateClient) {
    EXPECT_EQ(std::strlen(kUpdateRequestText), 12u);
    EXPECT_STREQ(kUpdateRequestText, "UpdateClient");
}

}  // namespace
}  // namespace quivan
