/*
 * Builds each stream in a buffer sized once by Reset: the new picture is XORed with the stored one
 * tile by tile, and only tiles that turn out different are kept. Reset has to succeed before
 * Update, because it sets the size, the stride and both buffers that Update works in. Update then
 * stores the picture, so its result depends on the calls before it.
 */
#include "host/features/screen/tile_difference.h"

#include <cstring>

#include "base/log.h"
#include "host/features/screen/tile_grid.h"

namespace quivan {

bool TileDifference::Reset(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension) {
        Log("tile difference: picture size %d x %d refused", width, height);
        width_ = height_ = 0;
        stride_ = 0;
        previous_.clear();
        stream_.clear();
        return false;
    }
    width_ = width;
    height_ = height;
    stride_ = StrideFor(width);
    previous_.assign(stride_ * static_cast<size_t>(height), 0);
    // Three bytes per pixel without row padding, plus one index byte per tile: 13 x 11 gives 429 +
    // 64 = 493.
    stream_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3 + kTileCount, 0);
    return true;
}

size_t TileDifference::StrideFor(int width) {
    // Adding 3 and clearing the low two bits rounds up: width 5 gives 15, then 18, then 16.
    return (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
}

size_t TileDifference::Update(const uint8_t* picture) {
    size_t length = 0;
    for (int tile = 0; tile < kTileCount; ++tile) {
        const TileRect rect = TileRectOf(tile, width_, height_);
        if (rect.IsEmpty())
            continue;
        const size_t row_bytes = static_cast<size_t>(rect.width) * 3;
        const size_t start = length;
        // The rows are written past a gap for the index byte before it is known whether the tile
        // changed; if it did not, length stays put and the next tile overwrites them.
        uint8_t* out = stream_.data() + length + 1;
        uint8_t changed = 0;
        for (int row = rect.y; row < rect.y + rect.height; ++row) {
            const size_t offset =
                static_cast<size_t>(row) * stride_ + static_cast<size_t>(rect.x) * 3;
            const uint8_t* now = picture + offset;
            const uint8_t* before = previous_.data() + offset;
            for (size_t i = 0; i < row_bytes; ++i) {
                out[i] = now[i] ^ before[i];
                changed |= out[i];
            }
            out += row_bytes;
        }
        if (changed != 0) {
            stream_[start] = static_cast<uint8_t>(tile);
            length = start + 1 + row_bytes * static_cast<size_t>(rect.height);
        }
    }
    std::memcpy(previous_.data(), picture, previous_.size());
    return length;
}

}  // namespace quivan
