/*
 * Drives RendererState with hand-built commands and window sizes, then compares its getters with
 * worked-out numbers. Each test starts from a fresh state, and within a test the steps build on
 * one another. No window or OpenGL context is needed.
 */
#include "glview/renderer_state.h"

#include <gtest/gtest.h>

namespace quivan::glview {
namespace {

using Effect = RendererState::CommandEffect;

// The last field repeats the width's low byte, 0 for 1280; Apply does not read it for a size
// command.
RendererCommand SizeCommand(uint32_t width, uint32_t height) {
    return {kRendererCommandPictureSize, width, height, static_cast<uint8_t>(width)};
}

// The value sits in the width field as well, but Apply decides by the last field alone.
RendererCommand ControlCommand(uint8_t value) {
    return {kRendererCommandControl, value, 0, value};
}

TEST(RendererState, StartsAt640By400UprightInA400By640Window) {
    RendererState state;
    EXPECT_EQ(state.picture_width(), 640u);
    EXPECT_EQ(state.picture_height(), 400u);
    EXPECT_EQ(state.texture_width(), 1024u);
    EXPECT_EQ(state.texture_height(), 512u);
    EXPECT_EQ(state.angle(), 0.0f);
    // Height-first scale 640 / 400 = 1.6 would make it 1024 wide, so 400 / 640 = 0.625 applies:
    // 250 high, with (640 - 250) / 2 = 195 above.
    EXPECT_EQ(state.viewport(), (Viewport{0, 195, 400, 250}));
}

TEST(RendererState, SizeCommandSetsTextureAndViewport) {
    RendererState state;
    state.Reshape(1920, 1080);
    EXPECT_EQ(state.Apply(SizeCommand(1280, 720)), Effect::kGeometryChanged);
    EXPECT_EQ(state.texture_width(), 2048u);
    EXPECT_EQ(state.texture_height(), 1024u);
    EXPECT_EQ(state.texture_coordinates()[0], 0.625f);
    EXPECT_EQ(state.texture_coordinates()[1], 0.703125f);
    // 1080 / 720 = 1.5 and 1280 x 1.5 = 1920, so the picture fills the window without bars.
    EXPECT_EQ(state.viewport(), (Viewport{0, 0, 1920, 1080}));
}

TEST(RendererState, ControlValuesTurnThePictureAndOthersChangeNothing) {
    RendererState state;
    state.Reshape(1920, 1080);
    EXPECT_EQ(state.Apply(ControlCommand(kControlRotatePlus90)), Effect::kGeometryChanged);
    EXPECT_EQ(state.angle(), 90.0f);
    // On its side 640 runs down: 1080 / 640 = 1.6875, 400 x 1.6875 = 675 across, and 1245 / 2 is
    // cut to 622.
    EXPECT_EQ(state.viewport(), (Viewport{622, 0, 675, 1080}));

    // Value 2 neither turns the picture nor recomputes the viewport for a new window size.
    state.Reshape(1000, 1000);
    state.Reshape(1920, 1080);
    Viewport before = state.viewport();
    EXPECT_EQ(state.Apply(ControlCommand(2)), Effect::kNone);
    EXPECT_EQ(state.angle(), 90.0f);
    EXPECT_EQ(state.viewport(), before);

    // Angles are set, not added: from +90 this gives -90, not 0.
    EXPECT_EQ(state.Apply(ControlCommand(kControlRotateMinus90)), Effect::kGeometryChanged);
    EXPECT_EQ(state.angle(), -90.0f);
    EXPECT_EQ(state.Apply(ControlCommand(kControlUpright)), Effect::kGeometryChanged);
    EXPECT_EQ(state.angle(), 0.0f);
    EXPECT_EQ(state.viewport(), (Viewport{96, 0, 1728, 1080}));
}

TEST(RendererState, ImpossibleSizesAreRefusedAndUnknownCommandsIgnored) {
    RendererState state;
    // Either side being zero is enough to refuse, and kMaxPictureSide + 1 is the first width over
    // the limit.
    for (RendererCommand bad : {SizeCommand(0, 720), SizeCommand(1280, 0),
                                SizeCommand(RendererState::kMaxPictureSide + 1, 720),
                                SizeCommand(0xFFFFFFFFu, 0xFFFFFFFFu)}) {
        EXPECT_EQ(state.Apply(bad), Effect::kRefused);
        EXPECT_EQ(state.picture_width(), 640u);
        EXPECT_EQ(state.picture_height(), 400u);
    }
    // The size carried here is valid, so only the unknown command number can keep the width at
    // 640.
    EXPECT_EQ(state.Apply({7, 1280, 720, 0}), Effect::kNone);
    EXPECT_EQ(state.picture_width(), 640u);
    EXPECT_EQ(state.Apply({kRendererCommandQuit, 0, 0, 0}), Effect::kQuit);
}

}  // namespace
}  // namespace quivan::glview
