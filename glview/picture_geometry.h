// The arithmetic of drawing the video picture: the texture coordinates of its quad, the
// letterboxed viewport in the window, and how much of the picture area a texture upload reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quivan::glview {

// (u, v, u, 0, 0, 0, 0, v) with u = W / P and v = H / Q, for the quad's corners (W, H), (W, 0),
// (0, 0), (0, H); P and Q are the texture sides of the picture's width W and height H.
std::array<float, 8> VideoTextureCoordinates(uint32_t width, uint32_t height);

// True when the angle (degrees) is within one degree of +90 or -90: the picture lies on its side.
bool IsQuarterTurn(float angle);

struct Viewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Viewport&) const = default;
};

// The largest rectangle with the picture's proportions (swapped when it lies on its side) that
// fits the window, centred in it. Single-precision scale, sizes and halves truncated toward
// zero. An empty picture gives an empty viewport.
Viewport LetterboxViewport(int window_width, int window_height, uint32_t picture_width,
                           uint32_t picture_height, float angle);

// How the texture is filled from the picture area for a picture of W x H.
struct TextureUpload {
    enum class Kind {
        kWholeTexture,  // the area holds all P x Q texels: upload them in one call
        kRowsThatFit,   // the picture's rows fit but not all Q: allocate P x Q, upload `rows`
        kSkip,          // the picture does not fit the area or the texture limit: draw nothing
    };
    Kind kind = Kind::kSkip;
    uint32_t texture_width = 0;   // P
    uint32_t texture_height = 0;  // Q
    uint32_t rows = 0;            // rows of 3 x P bytes read from the area's start
    bool operator==(const TextureUpload&) const = default;
};

// Never plans to read more than `area_bytes`; `max_texture_side` is the display's limit.
TextureUpload PlanTextureUpload(uint32_t width, uint32_t height, size_t area_bytes,
                                int max_texture_side);

}  // namespace quivan::glview
