// The screen stream's frame headers and pacing.
#include "host/features/screen/screen_frames.h"

#include <gtest/gtest.h>

#include <vector>

namespace quivan {
namespace {

TEST(FrameInterval, IsOneThousandDivRateMillisecondsAndARateBelowOneCountsAsOne) {
    struct Case {
        int rate;
        long long milliseconds;
    };
    for (const Case& c : {Case{10, 100}, Case{3, 333}, Case{1, 1000}, Case{25, 40}, Case{7, 142},
                          Case{1000, 1}, Case{1001, 0}, Case{0, 1000}, Case{-5, 1000}}) {
        EXPECT_EQ(FrameIntervalFor(c.rate).count(), c.milliseconds) << "rate " << c.rate;
    }
}

TEST(TileFrameHeader, SpellsWidthHeightLengthAndTheGridBigEndian) {
    std::vector<uint8_t> header(kTileFrameHeaderSize, 0xEE);
    WriteTileFrameHeader(header.data(), 1366, 768, 0x01020304);
    EXPECT_EQ(header, (std::vector<uint8_t>{0x00, 0x00, 0x05, 0x56,  // width 1366
                                            0x00, 0x00, 0x03, 0x00,  // height 768
                                            0x01, 0x02, 0x03, 0x04,  // body length
                                            8, 8,                    // tile columns, rows
                                            0, 0}));                 // reserved
}

TEST(H264FrameHeader, IsTheAccessUnitLengthBigEndian) {
    uint8_t header[kH264FrameHeaderSize] = {};
    WriteH264FrameHeader(header, 70000);
    EXPECT_EQ(std::vector<uint8_t>(header, header + 4), (std::vector<uint8_t>{0, 1, 0x11, 0x70}));
}

}  // namespace
}  // namespace quivan
