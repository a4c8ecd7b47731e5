/*
 * Pure arithmetic on the sizes and angle passed in: nothing is stored between calls. Texture
 * coordinates and upload plan both take their texture sides from VideoTextureSide, so the quad
 * samples just the corner of the texture that the picture fills. The viewport is worked out apart
 * from them, from window, picture and angle.
 */
#include "glview/picture_geometry.h"

#include <algorithm>
#include <cmath>

#include "protocol/video_bridge_layout.h"

namespace quivan::glview {

// Both sides must be at most 1 << 30; above that VideoTextureSide gives 0 and the quotient is no
// fraction.
std::array<float, 8> VideoTextureCoordinates(uint32_t width, uint32_t height) {
    float u = static_cast<float>(width) / static_cast<float>(VideoTextureSide(width));
    float v = static_cast<float>(height) / static_cast<float>(VideoTextureSide(height));
    return {u, v, u, 0.0f, 0.0f, 0.0f, 0.0f, v};
}

bool IsQuarterTurn(float angle) {
    return std::fabs(angle - 90.0f) < 1.0f || std::fabs(angle + 90.0f) < 1.0f;
}

Viewport LetterboxViewport(int window_width, int window_height, uint32_t picture_width,
                           uint32_t picture_height, float angle) {
    if (picture_width == 0 || picture_height == 0)
        return {};
    float ww = static_cast<float>(window_width);
    float wh = static_cast<float>(window_height);
    // On its side the picture's width runs down the window and its height across.
    bool on_side = IsQuarterTurn(angle);
    float across = static_cast<float>(on_side ? picture_height : picture_width);
    float down = static_cast<float>(on_side ? picture_width : picture_height);
    // Height decides first, width only if the result is too wide: 1920 x 400 in 1920 x 1080 starts
    // at 2.7, would be 5184 across, and so falls back to 1.
    float scale = wh / down;
    if (across * scale > ww)
        scale = ww / across;
    Viewport viewport;
    viewport.width = static_cast<int>(across * scale);
    viewport.height = static_cast<int>(down * scale);
    viewport.x = (window_width - viewport.width) / 2;
    viewport.y = (window_height - viewport.height) / 2;
    return viewport;
}

TextureUpload PlanTextureUpload(uint32_t width, uint32_t height, size_t area_bytes,
                                int max_texture_side) {
    TextureUpload plan;
    plan.texture_width = VideoTextureSide(width);
    plan.texture_height = VideoTextureSide(height);
    uint64_t p = plan.texture_width;
    uint64_t q = plan.texture_height;
    uint64_t limit = max_texture_side > 0 ? static_cast<uint64_t>(max_texture_side) : 0;
    // A zero p must leave here, before it becomes the divisor below. The plan returned is still
    // kSkip with no rows.
    if (width == 0 || height == 0 || p == 0 || q == 0 || p > limit || q > limit)
        return plan;
    uint64_t row_bytes = kVideoBytesPerPixel * p;
    uint64_t rows_in_area = area_bytes / row_bytes;
    if (rows_in_area >= q) {
        plan.kind = TextureUpload::Kind::kWholeTexture;
        plan.rows = static_cast<uint32_t>(q);
    } else if (rows_in_area >= height) {
        // The count may exceed the picture's height but stays below q, so it fits the texture.
        plan.kind = TextureUpload::Kind::kRowsThatFit;
        plan.rows = static_cast<uint32_t>(rows_in_area);
    }
    return plan;
}

}  // namespace quivan::glview
