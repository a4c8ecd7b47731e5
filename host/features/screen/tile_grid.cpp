/*
 * Turns a tile index into a pixel rectangle by integer division, so that the tiles together cover
 * the picture without gap or overlap.
 */
#include "host/features/screen/tile_grid.h"

namespace quivan {

TileRect TileRectOf(int tile, int width, int height) {
    const int row = tile / kTileColumns;
    const int column = tile % kTileColumns;
    const int tile_width = width / kTileColumns;
    const int tile_height = height / kTileRows;
    TileRect rect;
    rect.x = tile_width * column;
    rect.y = tile_height * row;
    // Width 723: 723 / 8 = 90, so the last column gets 723 - 7 * 90 = 93.
    rect.width = column < kTileColumns - 1 ? tile_width : width - (kTileColumns - 1) * tile_width;
    rect.height = row < kTileRows - 1 ? tile_height : height - (kTileRows - 1) * tile_height;
    return rect;
}

}  // namespace quivan
