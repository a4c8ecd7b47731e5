/*
 * Checks the grid arithmetic against tables worked out by hand, along the columns and along the
 * rows, and then which tiles of a very small picture count as empty.
 */
#include "host/features/screen/tile_grid.h"

#include <gtest/gtest.h>

#include <vector>

namespace quivan {
namespace {

struct GridCase {
    int size;
    std::vector<int> starts;
    std::vector<int> lengths;
};

TEST(TileGrid, ColumnsAndRowsTakeTheRestInTheLastTile) {
    // One size just above 8, one below it, an exact multiple and one with a remainder: 1280 / 8 =
    // 160 leaves nothing over, 723 / 8 = 90 leaves 3 for the last tile.
    const std::vector<GridCase> cases = {
        {12, {0, 1, 2, 3, 4, 5, 6, 7}, {1, 1, 1, 1, 1, 1, 1, 5}},
        {5, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 5}},
        {1280, {0, 160, 320, 480, 640, 800, 960, 1120}, {160, 160, 160, 160, 160, 160, 160, 160}},
        {723, {0, 90, 180, 270, 360, 450, 540, 630}, {90, 90, 90, 90, 90, 90, 90, 93}},
    };
    for (const GridCase& c : cases) {
        for (int k = 0; k < 8; ++k) {
            // Column k of tile row 2, and row k of tile column 3.
            const TileRect column = TileRectOf(2 * 8 + k, c.size, 64);
            EXPECT_EQ(column.x, c.starts[k]) << "width " << c.size << " column " << k;
            EXPECT_EQ(column.width, c.lengths[k]) << "width " << c.size << " column " << k;
            // The other dimension is fixed at 64, so tile row 2 starts at 2 * 8 = 16 whatever the
            // width under test.
            EXPECT_EQ(column.y, 16);
            EXPECT_EQ(column.height, 8);
            const TileRect row = TileRectOf(k * 8 + 3, 64, c.size);
            EXPECT_EQ(row.y, c.starts[k]) << "height " << c.size << " row " << k;
            EXPECT_EQ(row.height, c.lengths[k]) << "height " << c.size << " row " << k;
            EXPECT_EQ(row.x, 24);
            EXPECT_EQ(row.width, 8);
        }
    }
}

TEST(TileGrid, EmptyTilesAreRecognised) {
    EXPECT_TRUE(TileRectOf(0, 5, 5).IsEmpty());
    EXPECT_TRUE(TileRectOf(7, 5, 5).IsEmpty());  // width 5, height 0
    EXPECT_FALSE(TileRectOf(63, 5, 5).IsEmpty());
    // 5 / 8 is 0 both ways, so the last tile starts at the origin and holds the whole picture.
    EXPECT_EQ(TileRectOf(63, 5, 5), (TileRect{0, 0, 5, 5}));
}

}  // namespace
}  // namespace quivan
