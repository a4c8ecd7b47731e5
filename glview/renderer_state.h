// What the renderer draws and how: the picture size, the rotation and the window's viewport,
// changed by the host's commands and by the window's size. Free of OpenGL.
#pragma once

#include <array>
#include <cstdint>

#include "glview/picture_geometry.h"
#include "protocol/video_bridge_layout.h"

namespace quivan::glview {

class RendererState {
public:
    // Picture sides above this are refused; they cannot be a video picture.
    static constexpr uint32_t kMaxPictureSide = 1u << 20;

    enum class CommandEffect {
        kNone,             // nothing changed
        kGeometryChanged,  // size or rotation changed: the viewport was recomputed
        kRefused,          // a size command with an empty or impossible size: nothing changed
        kQuit,
    };

    // 640 x 400 upright in a 400 x 640 window.
    RendererState();

    CommandEffect Apply(const RendererCommand& command);
    // Records the window's size and recomputes the viewport.
    void Reshape(int window_width, int window_height);

    uint32_t picture_width() const { return width_; }
    uint32_t picture_height() const { return height_; }
    uint32_t texture_width() const { return VideoTextureSide(width_); }
    uint32_t texture_height() const { return VideoTextureSide(height_); }
    const std::array<float, 8>& texture_coordinates() const { return texture_coordinates_; }
    float angle() const { return angle_; }
    int window_width() const { return window_width_; }
    int window_height() const { return window_height_; }
    const Viewport& viewport() const { return viewport_; }

private:
    uint32_t width_ = kInitialVideoWidth;
    uint32_t height_ = kInitialVideoHeight;
    std::array<float, 8> texture_coordinates_;
    float angle_ = 0.0f;
    int window_width_ = 400;
    int window_height_ = 640;
    Viewport viewport_;
};

}  // namespace quivan::glview
