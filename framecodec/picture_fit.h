// Where a decoded picture goes in the caller's picture area.
//
// Pictures are written as packed RGB, top row first, each row 3 * P bytes from the next, P
// being the smallest power of two not below the width. The reader of the area takes
// 3 * P * Q bytes (Q the same for the height, both at least 2), so a picture is written only
// when that fits the area; a larger one is scaled down by the smallest power of two that makes
// it fit (1920 x 1080 into 8 MiB becomes 960 x 540).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quivan::framecodec {

struct PictureFit {
    int width = 0;  // the written picture, after any scaling
    int height = 0;
    int stride = 0;       // 3 * P bytes
    int scale_shift = 0;  // the picture was divided by 1 << scale_shift
    bool operator==(const PictureFit&) const = default;
};

// The smallest power of two not below value (1 for values below 2).
int64_t NextPowerOfTwo(int64_t value);

// Bytes the reader takes for a width x height picture: 3 * P * Q with P, Q >= 2.
int64_t PictureAreaBytes(int width, int height);

// The fit of a width x height picture in an area of `capacity` bytes; nothing when a
// dimension is below 1 or even a 1 x 1 picture would not fit.
std::optional<PictureFit> FitDecodedPicture(int width, int height, size_t capacity);

}  // namespace quivan::framecodec
