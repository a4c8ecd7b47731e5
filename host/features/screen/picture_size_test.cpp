#include "host/features/screen/picture_size.h"

#include <gtest/gtest.h>

namespace quivan {
namespace {

TEST(PictureSize, RequestedSizeOnlyWhenItsAreaIsBelowTheScreens) {
    struct Case {
        PictureSize requested;
        PictureSize screen;
        PictureSize chosen;
    };
    const Case cases[] = {
        {{1920, 1080}, {1366, 768}, {1366, 768}},
        {{640, 480}, {1920, 1080}, {640, 480}},
        {{1366, 768}, {1366, 768}, {1366, 768}},  // equal area: the screen
        {{768, 1366}, {1366, 768}, {1366, 768}},
        {{2000, 100}, {1280, 720}, {2000, 100}},  // the aspect ratio is not adjusted
        {{0, 480}, {1280, 720}, {1280, 720}},
        {{-640, -480}, {1280, 720}, {1280, 720}},
        {{65536, 65536}, {1280, 720}, {1280, 720}},  // the area does not overflow
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseStreamPictureSize(c.requested, c.screen), c.chosen)
            << c.requested.width << " x " << c.requested.height;
    }
}

TEST(PictureSize, OddDimensionsGrowByOneForH264) {
    EXPECT_EQ(EvenPictureSize({853, 480}), (PictureSize{854, 480}));
    EXPECT_EQ(EvenPictureSize({1366, 767}), (PictureSize{1366, 768}));
    EXPECT_EQ(EvenPictureSize({1, 1}), (PictureSize{2, 2}));
    EXPECT_EQ(EvenPictureSize({1280, 720}), (PictureSize{1280, 720}));
}

}  // namespace
}  // namespace quivan
