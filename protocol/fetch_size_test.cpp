/*
 * Checks the fetch size's mixed order in both directions, and the all-zero form of size 0.
 */
#include "protocol/fetch_size.h"

#include <gtest/gtest.h>

#include "protocol/wire_test_support.h"

namespace quivan {
namespace {

TEST(FetchSize, IsTheLowWordThenTheHighWordEachBigEndian) {
    // 5 GiB is 0x140000000: high word 1, low word 0x40000000. Unequal non-zero words reveal a
    // swap.
    const uint64_t five_gib = uint64_t{5} << 30;
    const auto bytes = SerializeFetchSize(five_gib);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()),
              Spell({
                  Be32(0x40000000),  // low word
                  Be32(1),           // high word
              }));
    EXPECT_EQ(ParseFetchSize(bytes.data()), five_gib);
    const auto empty = SerializeFetchSize(0);
    EXPECT_EQ(std::vector<uint8_t>(empty.begin(), empty.end()), Zeros(8));
}

}  // namespace
}  // namespace quivan
