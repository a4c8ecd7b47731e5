/*
 * Checks formatting and parsing with valid addresses, and refusal of a wrong number of parts, a
 * part over 255, an empty part, letters and a trailing space.
 */
#include "base/ipv4.h"

#include <gtest/gtest.h>

namespace quivan {
namespace {

TEST(Ipv4, FormatsAndParsesDottedDecimal) {
    EXPECT_EQ(FormatIpv4(MakeIpv4(192, 168, 1, 20)), "192.168.1.20");
    EXPECT_EQ(ParseIpv4("127.0.0.3"), MakeIpv4(127, 0, 0, 3));
    EXPECT_EQ(ParseIpv4("255.255.255.255"), 0xFFFFFFFFu);
    for (const char* bad :
         {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1..2.3", "a.b.c.d", "1.2.3.4 "}) {
        EXPECT_FALSE(ParseIpv4(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace quivan
