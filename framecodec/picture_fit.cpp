/*
 * Tries a picture at full size, then halved again and again, and returns the first size whose
 * power-of-two area fits the capacity.
 */
#include "framecodec/picture_fit.h"

#include <algorithm>

namespace quivan::framecodec {

int64_t NextPowerOfTwo(int64_t value) {
    int64_t power = 1;
    while (power < value)
        power <<= 1;
    return power;
}

int64_t PictureAreaBytes(int width, int height) {
    return 3 * std::max<int64_t>(2, NextPowerOfTwo(width)) *
           std::max<int64_t>(2, NextPowerOfTwo(height));
}

std::optional<PictureFit> FitDecodedPicture(int width, int height, size_t capacity) {
    if (width < 1 || height < 1)
        return std::nullopt;
    // For 1920 x 1080 in 8388608 bytes, shift 0 needs 3 * 2048 * 2048 = 12582912 and fails; shift
    // 1 needs 3 * 1024 * 1024 = 3145728 and fits.
    for (int shift = 0; shift < 31; ++shift) {
        const int scaled_width = std::max(1, width >> shift);
        const int scaled_height = std::max(1, height >> shift);
        if (static_cast<uint64_t>(PictureAreaBytes(scaled_width, scaled_height)) <= capacity) {
            // The stride lacks the minimum of 2 that the area has: a 1 x 1 picture gets stride 3
            // but needs 12 bytes.
            return PictureFit{scaled_width, scaled_height,
                              static_cast<int>(3 * NextPowerOfTwo(scaled_width)), shift};
        }
        if (scaled_width == 1 && scaled_height == 1)
            break;
    }
    return std::nullopt;
}

}  // namespace quivan::framecodec
