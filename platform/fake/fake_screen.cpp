/*
 * Serves screen captures from a picture held in memory. SetPicture and Fill store it top row first
 * without padding; StretchScreen and CopyScreen check the target, then Render writes it bottom row
 * first at the target's own stride. Captures do not include the cursor: DrawCursor paints it over
 * what the image already holds, so it has to come after the capture.
 */
#include "platform/fake/fake_screen.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace quivan {

void FakeScreen::SetPicture(int width, int height, std::vector<uint8_t> bgr_top_down) {
    width_ = width;
    height_ = height;
    picture_ = std::move(bgr_top_down);
    // Forces the buffer to the size Render relies on, 24 bytes for 4 x 2: a short picture is
    // filled up with zeros (black), a long one is cut. A zero or negative side gives an empty
    // buffer.
    picture_.resize(static_cast<size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0) * 3);
}

void FakeScreen::Fill(int width, int height, uint8_t blue, uint8_t green, uint8_t red) {
    std::vector<uint8_t> picture(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < picture.size(); i += 3) {
        picture[i] = blue;
        picture[i + 1] = green;
        picture[i + 2] = red;
    }
    SetPicture(width, height, std::move(picture));
}

void FakeScreen::SetCursor(const CursorPicture& cursor) {
    cursor_ = cursor;
    cursor_shown_ = true;
}

void FakeScreen::HideCursor() {
    cursor_shown_ = false;
}

ScreenSize FakeScreen::PrimaryScreenSize() {
    return {width_, height_};
}

// Each target pixel is the mean of the screen pixels whose centres fall into it (at least the
// nearest one), enough to tell shrunk pictures apart in tests.
bool FakeScreen::StretchScreen(const BgrImage& image) {
    // Counted before the checks, so refused captures are included.
    ++stretch_count;
    if (fail_captures || !image.IsValid() || width_ < 1 || height_ < 1)
        return false;
    Render(image);
    return true;
}

bool FakeScreen::CopyScreen(const BgrImage& image) {
    ++copy_count;
    // Only an image of exactly the screen's size is accepted, which makes Render copy pixel for
    // pixel.
    if (fail_captures || !image.IsValid() || image.width != width_ || image.height != height_) {
        return false;
    }
    Render(image);
    return true;
}

void FakeScreen::Render(const BgrImage& image) const {
    for (int row = 0; row < image.height; ++row) {
        // Screen rows y0 up to but not including y1 feed this target row. Shrinking 4 rows to 2
        // gives 0..1 and 2..3; when enlarging, the max keeps the range from being empty. The
        // product is taken in 64 bits so that it cannot overflow an int.
        const int y0 = static_cast<int>(int64_t{row} * height_ / image.height);
        const int y1 =
            std::max(y0 + 1, static_cast<int>(int64_t{row + 1} * height_ / image.height));
        // Row 0 is the top of the picture but the last row in memory; with height 2 it starts one
        // stride into the buffer.
        uint8_t* out =
            image.pixels + static_cast<ptrdiff_t>(image.stride) * (image.height - 1 - row);
        for (int column = 0; column < image.width; ++column) {
            const int x0 = static_cast<int>(int64_t{column} * width_ / image.width);
            const int x1 =
                std::max(x0 + 1, static_cast<int>(int64_t{column + 1} * width_ / image.width));
            uint64_t sum[3] = {0, 0, 0};
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    const uint8_t* pixel =
                        picture_.data() + (static_cast<size_t>(y) * width_ + x) * 3;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += pixel[c];
                }
            }
            // At least 1, because both ranges hold at least one pixel. The division rounds down,
            // so 0 and 255 average to 127.
            const uint64_t count = static_cast<uint64_t>(y1 - y0) * (x1 - x0);
            for (int c = 0; c < 3; ++c)
                out[3 * column + c] = static_cast<uint8_t>(sum[c] / count);
        }
    }
}

bool FakeScreen::ReadCursor(CursorPicture& cursor) {
    if (!cursor_shown_)
        return false;
    cursor = cursor_;
    return true;
}

// Draws the cursor's picture at the scaled place and size, nearest pixel, opaque where its
// alpha is not zero.
bool FakeScreen::DrawCursor(const BgrImage& image) {
    ++draw_cursor_count;
    // The size check on argb keeps the lookup in the drawing loop within the cursor's pixels.
    if (!cursor_shown_ || !image.IsValid() || width_ < 1 || height_ < 1 || cursor_.width < 1 ||
        cursor_.height < 1 ||
        cursor_.argb.size() < static_cast<size_t>(cursor_.width) * cursor_.height) {
        return false;
    }
    // The hot spot is taken off first, because the cursor's position is that of its hot spot, not
    // its corner. The result can be negative near the left or top edge; the loops below skip what
    // falls outside the image.
    const int left = static_cast<int>(int64_t{cursor_.x - cursor_.hot_x} * image.width / width_);
    const int top = static_cast<int>(int64_t{cursor_.y - cursor_.hot_y} * image.height / height_);
    // Never less than one pixel, so a small cursor does not vanish: width 1 on a screen of 8 drawn
    // into 4 would otherwise become 0.
    const int width = std::max(1, static_cast<int>(int64_t{cursor_.width} * image.width / width_));
    const int height =
        std::max(1, static_cast<int>(int64_t{cursor_.height} * image.height / height_));
    for (int dy = 0; dy < height; ++dy) {
        const int row = top + dy;
        if (row < 0 || row >= image.height)
            continue;
        uint8_t* line =
            image.pixels + static_cast<ptrdiff_t>(image.stride) * (image.height - 1 - row);
        for (int dx = 0; dx < width; ++dx) {
            const int column = left + dx;
            if (column < 0 || column >= image.width)
                continue;
            // Maps the drawn pixel back to the cursor's own: a cursor 4 wide drawn 2 wide takes
            // columns 0 and 2.
            const uint32_t pixel =
                cursor_.argb[static_cast<size_t>(dy * cursor_.height / height) * cursor_.width +
                             static_cast<size_t>(dx * cursor_.width / width)];
            if ((pixel >> 24) == 0)
                continue;
            // The low byte of an ARGB value is blue, so shifting upwards yields the image's blue,
            // green, red order.
            line[3 * column] = static_cast<uint8_t>(pixel);
            line[3 * column + 1] = static_cast<uint8_t>(pixel >> 8);
            line[3 * column + 2] = static_cast<uint8_t>(pixel >> 16);
        }
    }
    // Also true when the whole cursor lay outside the image and nothing was painted.
    return true;
}

}  // namespace quivan
