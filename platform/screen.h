// ScreenPort: pictures of the primary screen and of the pointer's cursor on it.
//
// Pictures are 24-bit BGR (blue, green, red bytes), bottom-up like a device-independent
// bitmap: the first row in memory is the bottom row of the picture. Rows are `stride` bytes
// apart. Picture buffers belong to the caller.
#pragma once

#include <cstdint>
#include <vector>

namespace quivan {

struct ScreenSize {
    int width = 0;
    int height = 0;
    bool operator==(const ScreenSize&) const = default;
};

// A caller-owned 24-bit bottom-up BGR picture.
struct BgrImage {
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes from one row to the next, at least 3 * width

    // True when the fields describe a picture (pixels, positive size, room for every row).
    bool IsValid() const { return pixels && width > 0 && height > 0 && stride >= 3 * width; }
};

// The pointer's current cursor.
struct CursorPicture {
    int x = 0;  // pointer position on the screen, pixels
    int y = 0;
    int hot_x = 0;  // the point of the picture that sits at the pointer position
    int hot_y = 0;
    int width = 0;  // picture size, pixels
    int height = 0;
    // width * height pixels, top row first: alpha in the top byte, then red, green, blue,
    // colour premultiplied by alpha.
    std::vector<uint32_t> argb;
};

class ScreenPort {
public:
    virtual ~ScreenPort() = default;
    // The primary screen's size in pixels; 0 x 0 when it cannot be read.
    virtual ScreenSize PrimaryScreenSize() = 0;
    // Stretches the whole screen into `image` (any size), averaging the pixels that fall
    // together. False, with nothing written, when the screen cannot be read or the image is
    // not valid.
    virtual bool StretchScreen(const BgrImage& image) = 0;
    // Copies the screen at its own size; `image` must have the screen's size.
    virtual bool CopyScreen(const BgrImage& image) = 0;
    // The cursor's position, size and picture; false when there is none to show.
    virtual bool ReadCursor(CursorPicture& cursor) = 0;
    // Draws the current cursor into `image`, a stretched picture of the whole screen, at the
    // pointer position and cursor size scaled by image size / screen size.
    virtual bool DrawCursor(const BgrImage& image) = 0;
};

}  // namespace quivan
