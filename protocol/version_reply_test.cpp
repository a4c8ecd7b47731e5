/*
 * Covers the version reply with a short, padded text and with one that fills all 15 bytes, then
 * with input that must be refused.
 */
#include "protocol/version_reply.h"

#include <gtest/gtest.h>

#include "protocol/wire_test_support.h"

namespace quivan {
namespace {

TEST(VersionReply, FieldByField) {
    // The braces zero the array, which supplies the ten padding bytes expected after the five
    // characters.
    std::array<uint8_t, kVersionReplyTextBytes> version{};
    std::copy_n("2.0.1", 5, version.begin());
    const auto reply = SerializeVersionReply(version);
    EXPECT_EQ(std::vector<uint8_t>(reply.begin(), reply.end()),
              Spell({
                  {0x02},          // the version reply
                  Bytes("2.0.1"),  // version text
                  Zeros(10),       // zero-padded to 15 bytes
              }));
    EXPECT_EQ(ParseVersionReply(reply.data(), reply.size()), std::optional<std::string>("2.0.1"));
}

TEST(VersionReply, AFifteenByteVersionFillsTheReplyAndOtherBytesAreNone) {
    std::array<uint8_t, kVersionReplyTextBytes> version;
    version.fill('9');
    const auto reply = SerializeVersionReply(version);
    EXPECT_EQ(ParseVersionReply(reply.data(), reply.size()), std::string(15, '9'));
    // The first byte is right, but one byte is missing.
    EXPECT_FALSE(ParseVersionReply(reply.data(), 15));
    // Here the length is right and only the first byte differs.
    const uint8_t ping_answer[16] = {0x01};
    EXPECT_FALSE(ParseVersionReply(ping_answer, 16));
}

}  // namespace
}  // namespace quivan
