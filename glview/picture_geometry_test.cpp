#include "glview/picture_geometry.h"

#include <gtest/gtest.h>

#include "protocol/video_bridge_layout.h"

namespace quivan::glview {
namespace {

TEST(VideoTextureSide, SmallestPowerOfTwoAtLeastTwo) {
    struct Case {
        uint32_t pixels;
        uint32_t side;
    };
    for (Case c : {Case{0, 2}, Case{1, 2}, Case{2, 2}, Case{3, 4}, Case{400, 512}, Case{640, 1024},
                   Case{720, 1024}, Case{1024, 1024}, Case{1025, 2048}, Case{1280, 2048},
                   Case{1u << 30, 1u << 30}, Case{(1u << 30) + 1, 0}}) {
        EXPECT_EQ(VideoTextureSide(c.pixels), c.side) << c.pixels;
    }
    EXPECT_EQ(VideoPictureRowBytes(1280), 6144u);
}

TEST(VideoTextureCoordinates, CornersMatchTheQuad) {
    auto initial = VideoTextureCoordinates(640, 400);
    EXPECT_EQ(initial, (std::array<float, 8>{0.625f, 0.78125f, 0.625f, 0, 0, 0, 0, 0.78125f}));
    auto hd = VideoTextureCoordinates(1280, 720);
    EXPECT_EQ(hd, (std::array<float, 8>{0.625f, 0.703125f, 0.625f, 0, 0, 0, 0, 0.703125f}));
    auto narrow = VideoTextureCoordinates(1, 1);
    EXPECT_EQ(narrow[0], 0.5f);
    EXPECT_EQ(narrow[1], 0.5f);
}

TEST(LetterboxViewport, FitsTheWindowUprightAndOnItsSide) {
    struct Case {
        int window_width, window_height;
        uint32_t width, height;
        float angle;
        Viewport expected;
    };
    const Case cases[] = {
        // 1080 / 400 = 2.7; 640 x 2.7 = 1728 fits 1920.
        {1920, 1080, 640, 400, 0.0f, {96, 0, 1728, 1080}},
        // 1080 / 640 = 1.6875; 400 x 1.6875 = 675.
        {1920, 1080, 640, 400, 90.0f, {622, 0, 675, 1080}},
        {1920, 1080, 640, 400, -90.0f, {622, 0, 675, 1080}},
        // Within one degree counts as a quarter turn; two degrees off does not.
        {1920, 1080, 640, 400, 89.5f, {622, 0, 675, 1080}},
        {1920, 1080, 640, 400, 88.0f, {96, 0, 1728, 1080}},
        // Too wide for the height-first scale: the width decides, bars above and below.
        {1920, 1080, 1920, 400, 0.0f, {0, 340, 1920, 400}},
        {1080, 1920, 1920, 400, 90.0f, {340, 0, 400, 1920}},
        // The start-up window of 400 x 640.
        {400, 640, 640, 400, 0.0f, {0, 195, 400, 250}},
        // Odd leftovers are halved toward zero.
        {1921, 1080, 640, 400, 0.0f, {96, 0, 1728, 1080}},
        {1920, 1080, 1, 1, 0.0f, {420, 0, 1080, 1080}},
        {1920, 1080, 0, 400, 0.0f, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LetterboxViewport(c.window_width, c.window_height, c.width, c.height, c.angle),
                  c.expected)
            << c.width << "x" << c.height << " at " << c.angle << " in " << c.window_width << "x"
            << c.window_height;
    }
}

TEST(PlanTextureUpload, NeverReadsPastTheArea) {
    using Kind = TextureUpload::Kind;
    const size_t area = kVideoPictureAreaSize;
    struct Case {
        uint32_t width, height;
        int max_side;
        TextureUpload expected;
    };
    const Case cases[] = {
        {640, 400, 16384, {Kind::kWholeTexture, 1024, 512, 512}},
        // 3 x 2048 x 1024 = 6 MiB: fits.
        {1280, 800, 16384, {Kind::kWholeTexture, 2048, 1024, 1024}},
        // 3 x 2048 x 2048 = 12 MiB does not fit, but 1365 rows of 6144 bytes hold all 1080.
        {1920, 1080, 16384, {Kind::kRowsThatFit, 2048, 2048, 1365}},
        // 2000 rows of 6144 bytes do not fit at all.
        {1920, 2000, 16384, {Kind::kSkip, 2048, 2048, 0}},
        {4096, 4096, 16384, {Kind::kSkip, 4096, 4096, 0}},
        // Wider than the display's textures.
        {1280, 720, 1024, {Kind::kSkip, 2048, 1024, 0}},
        {0, 720, 16384, {Kind::kSkip, 2, 1024, 0}},
        {1, 1, 16384, {Kind::kWholeTexture, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        TextureUpload plan = PlanTextureUpload(c.width, c.height, area, c.max_side);
        EXPECT_EQ(plan, c.expected) << c.width << "x" << c.height;
        EXPECT_LE(static_cast<uint64_t>(plan.rows) * 3 * plan.texture_width, area);
    }
}

}  // namespace
}  // namespace quivan::glview
