#include "protocol/feature_start.h"

#include <gtest/gtest.h>

#include "protocol/link_kind.h"
#include "protocol/wire_test_support.h"

namespace quivan {
namespace {

TEST(FeatureStart, ScreenStreamFieldByField) {
    FeatureStart start;
    start.command = kCmdScreenStream;
    start.link_kind = kLinkWifiStream;
    start.codec = kCodecH264;
    start.width = 853;
    start.height = 480;
    start.rate = 2000000;
    const std::vector<uint8_t> expected = Spell({
        {19},           // command: the screen stream
        {3},            // link kind
        {1},            // codec: H.264
        Be32(853),      // width
        Be32(480),      // height
        Be32(2000000),  // rate
        {0},            // up to 16 bytes
    });
    EXPECT_EQ(SerializeFeatureStart(start), expected);
    const FeatureStart parsed = ParseFeatureStart(PacketOf(expected));
    EXPECT_EQ(parsed.command, kCmdScreenStream);
    EXPECT_EQ(parsed.link_kind, kLinkWifiStream);
    EXPECT_EQ(parsed.codec, kCodecH264);
    EXPECT_EQ(parsed.width, 853u);
    EXPECT_EQ(parsed.height, 480u);
    EXPECT_EQ(parsed.rate, 2000000u);
}

TEST(FeatureStart, PresentationFieldByField) {
    FeatureStart start;
    start.command = kCmdPresentation;
    start.link_kind = kLinkWifiStream;
    start.width = 1024;
    start.height = 768;
    const std::vector<uint8_t> expected = Spell({
        {23},        // command: presentation
        {3},         // link kind
        Be32(1024),  // width
        Be32(768),   // height
        Zeros(6),    // up to 16 bytes
    });
    EXPECT_EQ(SerializeFeatureStart(start), expected);
    const FeatureStart parsed = ParseFeatureStart(PacketOf(expected));
    EXPECT_EQ(parsed.width, 1024u);
    EXPECT_EQ(parsed.height, 768u);
    EXPECT_EQ(parsed.codec, 0);
    EXPECT_EQ(parsed.rate, 0u);
}

TEST(FeatureStart, VideoAndTheFileBrowser) {
    FeatureStart video;
    video.command = kCmdVideoFromPhone;
    video.link_kind = kLinkWifiStream;
    video.codec = kCodecH264;
    EXPECT_EQ(SerializeFeatureStart(video), Spell({
                                                {21},       // command: video from the phone
                                                {3},        // link kind
                                                {1},        // codec
                                                Zeros(13),  // up to 16 bytes
                                            }));
    FeatureStart files;
    files.link_kind = kLinkBluetooth;
    EXPECT_EQ(SerializeFeatureStart(files), Spell({
                                                {12},       // command: the file browser
                                                {2},        // link kind
                                                Zeros(14),  // up to 16 bytes
                                            }));
    // A file browser request carries nothing else, whatever its bytes hold.
    const FeatureStart parsed = ParseFeatureStart(PacketOf({12, 3, 1, 0, 0, 9, 9, 0, 0, 9, 9}));
    EXPECT_EQ(parsed.command, kCmdFileBrowser);
    EXPECT_EQ(parsed.link_kind, kLinkWifiStream);
    EXPECT_EQ(parsed.codec, 0);
    EXPECT_EQ(parsed.width, 0u);
    EXPECT_EQ(parsed.height, 0u);
}

}  // namespace
}  // namespace quivan
