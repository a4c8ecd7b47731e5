// The 8 x 8 tile grid of the tile-difference screen frames.
//
// A W x H picture is cut into 8 columns and 8 rows of tiles. Every column but the last is
// W div 8 pixels wide and the last takes the rest; rows likewise with H. Tile t = 8 * i + j
// (i the tile row, j the tile column) starts at bitmap row (H div 8) * i and column
// (W div 8) * j of the bottom-up bitmap. Narrow pictures have empty tiles (W = 5 gives seven
// columns of width 0 and one of width 5).
#pragma once

// The grid's size (kTileColumns, kTileRows, kTileCount) is the wire's.
#include "protocol/screen_frames.h"

namespace quivan {

// A tile's place in the bottom-up bitmap, in pixels.
struct TileRect {
    int x = 0;
    int y = 0;  // bitmap row: row 0 is the bottom row of the picture
    int width = 0;
    int height = 0;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const TileRect&) const = default;
};

// The rectangle of tile `tile` (0..63) of a width x height picture.
TileRect TileRectOf(int tile, int width, int height);

}  // namespace quivan
