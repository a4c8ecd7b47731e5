/*
 * Holds the discovery request and reply to their byte layout, then tries the limits: a cut phone
 * id, a name too long for its length byte, a reply cut at each possible length and a wrong reply
 * code.
 */
#include "protocol/discovery.h"

#include <gtest/gtest.h>

#include "protocol/wire_test_support.h"

namespace quivan {
namespace {

TEST(DiscoveryRequest, FieldByField) {
    // The id bytes all differ, so a shifted or reversed copy would show.
    const std::vector<uint8_t> request = SerializeDiscoveryRequest(1, {9, 8, 7, 6, 5, 4, 3, 2});
    EXPECT_EQ(request, Spell({
                           {16},                      // command: discovery
                           {1},                       // link kind
                           {9, 8, 7, 6, 5, 4, 3, 2},  // phone id
                       }));
    EXPECT_EQ(DiscoveryRequestPhoneId(request.data(), 10), (PhoneId{9, 8, 7, 6, 5, 4, 3, 2}));
    // The buffer still holds ten bytes; the parser has to go by the length it is given.
    EXPECT_FALSE(DiscoveryRequestPhoneId(request.data(), 9).has_value()) << "a cut phone id";
}

TEST(DiscoveryReply, FieldByField) {
    const std::vector<uint8_t> expected = Spell({
        {0x05},         // the discovery reply
        {2},            // policy: conditional without confirmation
        {6},            // name length in bytes
        Units(u"PC1"),  // host name, UTF-16LE
    });
    EXPECT_EQ(SerializeDiscoveryReply(kPolicyPassword, u"PC1"), expected);
    auto parsed = ParseDiscoveryReply(expected.data(), expected.size());
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->policy, kPolicyPassword);
    EXPECT_EQ(parsed->host_name, u"PC1");
}

TEST(DiscoveryReply, TheNameIsCutToWhatTheLengthByteCounts) {
    const std::vector<uint8_t> reply = SerializeDiscoveryReply(0, std::u16string(200, u'h'));
    // 127 of the 200 units remain, which is 254 bytes after the 3-byte header.
    ASSERT_EQ(reply.size(), 3u + 254);
    EXPECT_EQ(reply[2], 254);
}

TEST(DiscoveryReply, WhatIsNoWholeReplyIsRefused) {
    const std::vector<uint8_t> reply = SerializeDiscoveryReply(0, u"PC1");
    // The whole reply is 9 bytes, so lengths 0 to 8 are tried. Those below 3 do not even reach the
    // name's length byte.
    for (size_t length = 0; length < reply.size(); ++length)
        EXPECT_FALSE(ParseDiscoveryReply(reply.data(), length)) << length;
    std::vector<uint8_t> other = reply;
    // Only the code changes, so the refusal can come from nothing else.
    other[0] = 0x04;
    EXPECT_FALSE(ParseDiscoveryReply(other.data(), other.size()));
}

TEST(ConnectionPolicy, HasTheReplysNumbering) {
    // These values travel as byte 1 of the reply; renumbering the enum would change what phones
    // read.
    EXPECT_EQ(kPolicyAllowAny, 0);
    EXPECT_EQ(kPolicyConfirm, 1);
    EXPECT_EQ(kPolicyPassword, 2);
    EXPECT_EQ(kPolicyKnownPhonesOnly, 3);
    EXPECT_STREQ(ConnectionPolicyText(kPolicyConfirm), "the user confirms each new phone");
}

}  // namespace
}  // namespace quivan
