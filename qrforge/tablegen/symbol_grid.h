// The module grid of one symbol version as the standard lays it out: which modules belong to
// function patterns and format or version information, which of those are dark, and the order
// in which the codeword bits fill the remaining modules.
#pragma once

#include <cstdint>
#include <vector>

namespace quivan::qr {

struct GridPosition {
    int column;
    int row;
};

class SymbolGrid {
public:
    explicit SymbolGrid(int version);

    int Version() const { return version_; }
    int Side() const { return side_; }
    // A function module or a format/version information module (not available for data).
    bool IsReserved(int column, int row) const { return reserved_[Index(column, row)] != 0; }
    // A dark module of the function patterns, the version information or the dark module.
    bool IsFrameDark(int column, int row) const { return frame_dark_[Index(column, row)] != 0; }
    // The data modules in the order the placement walk fills them (two-column zigzag from
    // the bottom right, skipping the vertical timing pattern).
    const std::vector<GridPosition>& DataModuleOrder() const { return data_order_; }

    // Centre coordinates of alignment patterns on either axis.
    static std::vector<int> AlignmentCentres(int version);
    // The 18-bit version information word (versions 7 and up).
    static uint32_t VersionWord(int version);

private:
    int Index(int column, int row) const { return column * side_ + row; }
    void Reserve(int column, int row, bool dark);
    void DrawFinder(int left, int top);
    void DrawAlignment(int centre_column, int centre_row);
    void DrawTiming();
    void ReserveFormatAreas();
    void DrawVersionInformation();
    void WalkDataModules();

    int version_;
    int side_;
    std::vector<uint8_t> reserved_;
    std::vector<uint8_t> frame_dark_;
    std::vector<GridPosition> data_order_;
};

}  // namespace quivan::qr
