/*
 * Checks the discovery reply byte by byte, and the cases in which no reply is made. Each test sets
 * flags on the fixture's profile, and one also shortens the request, before Reply builds an answer
 * from their current state. That lets several cases run one after another in a single test.
 */
#include "host/connection/discovery.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_message_box.h"

namespace quivan {
namespace {

class DiscoveryTest : public ::testing::Test {
protected:
    FakeMessageBox messages;
    SecurityProfile profile{"/nonexistent/profile", messages};
    // Command 16, one more byte, then the eight id bytes 1 to 8 that the allow-list test stores.
    std::vector<uint8_t> request = {16, 1, 1, 2, 3, 4, 5, 6, 7, 8};

    std::optional<std::vector<uint8_t>> Reply(const std::string& host = "PC1") {
        return BuildDiscoveryReply(profile, request.data(), static_cast<int>(request.size()), host);
    }
};

TEST_F(DiscoveryTest, DefaultProfileAnswersWithPolicyZeroAndTheUtf16Name) {
    // The third byte counts bytes, not characters: three characters give 6.
    EXPECT_EQ(Reply(), (std::vector<uint8_t>{0x05, 0, 6, 'P', 0, 'C', 0, '1', 0}));
}

TEST_F(DiscoveryTest, PolicyByteFollowsTheConnectionChoice) {
    struct Case {
        int allow_any, conditional, need_confirm, block_all;
        uint8_t policy;
    };
    // The first case shows that allow-any wins over confirmation; the last two give 3 with
    // block-all on or off.
    for (auto c : {Case{1, 0, 1, 0, 0}, Case{0, 1, 1, 0, 1}, Case{0, 1, 0, 0, 2},
                   Case{0, 0, 1, 1, 3}, Case{0, 0, 0, 0, 3}}) {
        profile.SetFlag(SecurityProfile::kAllowAny, c.allow_any);
        profile.SetFlag(SecurityProfile::kConditional, c.conditional);
        profile.SetFlag(SecurityProfile::kNeedConfirm, c.need_confirm);
        profile.SetFlag(SecurityProfile::kBlockAll, c.block_all);
        ASSERT_TRUE(Reply().has_value());
        EXPECT_EQ((*Reply())[1], c.policy);
    }
}

TEST_F(DiscoveryTest, InvisibleAndAllowListOnlyKeepTheHostSilent) {
    profile.SetFlag(SecurityProfile::kDiscoveryInvisible, 1);
    EXPECT_FALSE(Reply().has_value());
    // Invisible is checked before the allow list, so it must be off for the list to be consulted.
    profile.SetFlag(SecurityProfile::kDiscoveryInvisible, 0);
    profile.SetFlag(SecurityProfile::kDiscoveryAllowListOnly, 1);
    EXPECT_FALSE(Reply().has_value());  // empty allow list: nobody
    profile.SetAllowList({{PhoneId{1, 2, 3, 4, 5, 6, 7, 8}, {}}});
    EXPECT_TRUE(Reply().has_value());
    request.resize(9);  // the id is cut short
    EXPECT_FALSE(Reply().has_value());
}

TEST_F(DiscoveryTest, LongNamesAreCutToFitTheLengthByte) {
    auto reply = Reply(std::string(200, 'h'));
    ASSERT_TRUE(reply.has_value());
    // The name is first cut to 128 bytes, which would make 256 bytes of UTF-16, too many for a
    // one-byte length; 254 is 127 whole characters.
    EXPECT_EQ((*reply)[2], 254);
    EXPECT_EQ(reply->size(), 3u + 254);
}

}  // namespace
}  // namespace quivan
