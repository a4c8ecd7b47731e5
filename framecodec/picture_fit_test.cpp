/*
 * Pins down the fit of decoded pictures with a table of sizes against one fixed area, then the
 * refusals, the smallest area that works and the rounding helpers.
 */
#include "framecodec/picture_fit.h"

#include <gtest/gtest.h>

namespace quivan::framecodec {
namespace {

constexpr size_t kArea = 8388608;

TEST(PictureFit, StrideIsThreeTimesTheNextPowerOfTwo) {
    struct Case {
        int width, height;
        PictureFit fit;
    };
    // Each fit lists width, height, stride and shift. For 4096 x 4096, shift 1 still needs 3 *
    // 2048 * 2048 = 12582912 bytes, so shift 2 is the first to fit.
    const Case cases[] = {
        {1280, 720, {1280, 720, 6144, 0}},   {1024, 768, {1024, 768, 3072, 0}},
        {1280, 800, {1280, 800, 6144, 0}},  // 3 x 2048 x 1024: exactly the area
        {640, 400, {640, 400, 3072, 0}},     {1, 1, {1, 1, 3, 0}},
        {1920, 1080, {960, 540, 3072, 1}},   {2048, 1366, {1024, 683, 3072, 1}},
        {4096, 4096, {1024, 1024, 3072, 2}}, {8192, 3, {8192, 3, 24576, 0}},  // 3 x 8192 x 4
        {16384, 200, {8192, 100, 24576, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitDecodedPicture(c.width, c.height, kArea), c.fit)
            << c.width << " x " << c.height;
    }
}

TEST(PictureFit, NothingFitsWithoutPixelsOrRoom) {
    EXPECT_EQ(FitDecodedPicture(0, 100, kArea), std::nullopt);
    EXPECT_EQ(FitDecodedPicture(100, -1, kArea), std::nullopt);
    EXPECT_EQ(FitDecodedPicture(16, 16, 11), std::nullopt);  // 3 x 2 x 2 = 12 is the least
    // The need falls from 768 to 192, 48 and then 12 bytes, so shift 3 is taken and leaves 2 x 2
    // pixels.
    EXPECT_EQ(FitDecodedPicture(16, 16, 12), (PictureFit{2, 2, 6, 3}));
}

TEST(PictureFit, PowersOfTwo) {
    EXPECT_EQ(NextPowerOfTwo(0), 1);
    EXPECT_EQ(NextPowerOfTwo(1), 1);
    EXPECT_EQ(NextPowerOfTwo(1024), 1024);
    EXPECT_EQ(NextPowerOfTwo(1025), 2048);
    EXPECT_EQ(PictureAreaBytes(1, 1), 12);
}

}  // namespace
}  // namespace quivan::framecodec
