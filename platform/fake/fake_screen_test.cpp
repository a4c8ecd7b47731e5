/*
 * Checks row order, averaging, call counts and cursor placement of FakeScreen on pictures small
 * enough to work out by hand. Expected bytes are found at memory row times stride plus column
 * times 3, with memory row 0 at the bottom of the picture.
 */
#include "platform/fake/fake_screen.h"

#include <gtest/gtest.h>

#include <vector>

namespace quivan {
namespace {

// A 4 x 2 screen: top row black and white alternating, bottom row all blue.
TEST(FakeScreen, ServesTheSetPictureBottomUpAndShrunkByAveraging) {
    FakeScreen screen;
    std::vector<uint8_t> picture = {0,   0, 0, 255, 255, 255, 0,   0, 0, 255, 255, 255,
                                    255, 0, 0, 255, 0,   0,   255, 0, 0, 255, 0,   0};
    screen.SetPicture(4, 2, picture);
    EXPECT_EQ(screen.PrimaryScreenSize(), (ScreenSize{4, 2}));

    // Four pixels take 12 of the 16 bytes in a row; the 0xEE filling shows whether the other 4
    // were written.
    std::vector<uint8_t> full(2 * 16, 0xEE);
    ASSERT_TRUE(screen.CopyScreen({full.data(), 4, 2, 16}));
    EXPECT_EQ(full[0], 255) << "memory starts with the bottom row";
    EXPECT_EQ(full[16 + 3], 255) << "then the top row";
    EXPECT_EQ(full[12], 0xEE) << "row padding untouched";

    std::vector<uint8_t> small(2 * 8, 0);
    ASSERT_TRUE(screen.StretchScreen({small.data(), 2, 2, 8}));
    // Byte 8 starts the top row, whose first pixel merges a black and a white one: (0 + 255) / 2 =
    // 127.
    EXPECT_EQ(small[8], 127) << "black and white average to grey";
    EXPECT_EQ(screen.stretch_count, 1);
    EXPECT_EQ(screen.copy_count, 1);

    screen.fail_captures = true;
    EXPECT_FALSE(screen.StretchScreen({small.data(), 2, 2, 8}));
}

TEST(FakeScreen, DrawsTheCursorScaled) {
    FakeScreen screen;
    screen.Fill(8, 8, 0, 0, 0);
    CursorPicture cursor;
    cursor.x = 4;
    cursor.y = 0;
    cursor.width = 2;
    cursor.height = 2;
    cursor.argb.assign(4, 0xFFFF0000);
    std::vector<uint8_t> pixels(4 * 12, 0);
    const BgrImage image{pixels.data(), 4, 4, 12};
    EXPECT_FALSE(screen.DrawCursor(image)) << "no cursor yet";
    screen.SetCursor(cursor);
    ASSERT_TRUE(screen.DrawCursor(image));
    // Halving 8 x 8 to 4 x 4 moves x from 4 to 2 and shrinks the cursor from 2 x 2 to 1 x 1. The
    // top row is memory row 3, and the final + 2 picks the red byte. The next two checks cover the
    // neighbours to the right and below.
    EXPECT_EQ(pixels[3 * 12 + 2 * 3 + 2], 255) << "red 1 x 1 at picture (2, 0)";
    EXPECT_EQ(pixels[3 * 12 + 3 * 3 + 2], 0);
    EXPECT_EQ(pixels[2 * 12 + 2 * 3 + 2], 0);
}

}  // namespace
}  // namespace quivan
