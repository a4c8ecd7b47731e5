// MonoBitmap: a black-and-white picture that stands where Windows code passes an HBITMAP of
// two colours. One byte per pixel (kWhite or kBlack), rows from top to bottom; the picture
// carries its own size.
#pragma once

#include <cstdint>
#include <vector>

namespace quivan {

class MonoBitmap {
public:
    static constexpr uint8_t kBlack = 0;
    static constexpr uint8_t kWhite = 255;

    MonoBitmap(int width, int height, uint8_t fill = kWhite)
        : width_(width > 0 ? width : 0),
          height_(height > 0 ? height : 0),
          pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Bytes from one row to the next.
    int Stride() const { return width_; }
    const uint8_t* Pixels() const { return pixels_.data(); }

    uint8_t At(int x, int y) const { return pixels_[Index(x, y)]; }

    // Fills left <= x < right, top <= y < bottom, clipped to the picture.
    void FillRect(int left, int top, int right, int bottom, uint8_t value) {
        left = left < 0 ? 0 : left;
        top = top < 0 ? 0 : top;
        right = right > width_ ? width_ : right;
        bottom = bottom > height_ ? height_ : bottom;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x)
                pixels_[Index(x, y)] = value;
        }
    }

private:
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
};

}  // namespace quivan
