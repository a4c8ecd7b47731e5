/*
 * Keeps the picture size, rotation and window size, and derives the texture coordinates and
 * viewport from them. Host commands enter through Apply and window changes through Reshape, and
 * both end in the same viewport calculation. Apply's result tells the caller whether the geometry
 * changed; quitting is only reported, with no state touched.
 */
#include "glview/renderer_state.h"

namespace quivan::glview {

// Texture coordinates can use width_ and height_ here because those are declared, and so
// initialised, before them.
RendererState::RendererState() : texture_coordinates_(VideoTextureCoordinates(width_, height_)) {
    Reshape(window_width_, window_height_);
}

RendererState::CommandEffect RendererState::Apply(const RendererCommand& command) {
    switch (command.command) {
        case kRendererCommandPictureSize:
            // Checked before any member is written, so a refused size leaves the previous picture
            // whole.
            if (command.width == 0 || command.height == 0 || command.width > kMaxPictureSide ||
                command.height > kMaxPictureSide) {
                return CommandEffect::kRefused;
            }
            width_ = command.width;
            height_ = command.height;
            texture_coordinates_ = VideoTextureCoordinates(width_, height_);
            Reshape(window_width_, window_height_);
            return CommandEffect::kGeometryChanged;
        case kRendererCommandQuit:
            return CommandEffect::kQuit;
        case kRendererCommandControl:
            switch (command.control) {
                case kControlUpright:
                    angle_ = 0.0f;
                    break;
                case kControlRotatePlus90:
                    angle_ = 90.0f;
                    break;
                case kControlRotateMinus90:
                    angle_ = -90.0f;
                    break;
                default:
                    // Returns past the shared Reshape below, keeping angle and viewport as they
                    // were.
                    return CommandEffect::kNone;
            }
            // The window is unchanged, but a quarter turn swaps which picture side is fitted to
            // its height.
            Reshape(window_width_, window_height_);
            return CommandEffect::kGeometryChanged;
        default:
            return CommandEffect::kNone;
    }
}

void RendererState::Reshape(int window_width, int window_height) {
    window_width_ = window_width;
    window_height_ = window_height;
    viewport_ = LetterboxViewport(window_width, window_height, width_, height_, angle_);
}

}  // namespace quivan::glview
