/*
 * Checks both frame headers byte by byte against hand-spelled fields, then parses the same bytes
 * back, so an error shared by writer and parser still shows.
 */
#include "protocol/screen_frames.h"

#include <gtest/gtest.h>

#include "protocol/wire_test_support.h"

namespace quivan {
namespace {

TEST(TileFrameHeader, FieldByField) {
    // The nonzero fill makes the test fail if the serializer leaves the two reserved bytes
    // untouched.
    std::vector<uint8_t> header(kTileFrameHeaderSize, 0xEE);
    // Columns and rows are left out, so their default of 8 is what gets written.
    SerializeTileFrameHeader({1366, 768, 0x01020304}, header.data());
    EXPECT_EQ(header, Spell({
                          Be32(1366),        // picture width
                          Be32(768),         // picture height
                          Be32(0x01020304),  // body length
                          {8},               // tile columns
                          {8},               // tile rows
                          Zeros(2),          // reserved
                      }));
    const TileFrameHeader parsed = ParseTileFrameHeader(header.data());
    EXPECT_EQ(parsed.width, 1366u);
    EXPECT_EQ(parsed.height, 768u);
    EXPECT_EQ(parsed.body_length, 0x01020304u);
    EXPECT_EQ(parsed.columns, 8);
    EXPECT_EQ(parsed.rows, 8);
}

TEST(H264FrameHeader, IsTheAccessUnitLengthBigEndian) {
    uint8_t header[kH264FrameHeaderSize] = {};
    // 70000 is 0x00011170, so a length cut to 16 bits would be noticed.
    SerializeH264FrameHeader(70000, header);
    EXPECT_EQ(std::vector<uint8_t>(header, header + 4), Be32(70000));  // access unit length
    EXPECT_EQ(ParseH264FrameHeader(header), 70000u);
}

}  // namespace
}  // namespace quivan
