/*
 * Lays out one symbol version as two flat arrays, one marking the modules closed to data and one
 * marking the dark modules among them. The constructor does all the work: it draws the fixed
 * patterns through Reserve, sets aside the format and version areas, and last walks the modules
 * still free to record the data order. The order matters, because the format step keeps modules
 * that are already reserved and the walk takes whatever is left. After construction the grid is
 * only read.
 */
#include "qrforge/tablegen/symbol_grid.h"

#include <algorithm>
#include <cstdlib>

#include "qrforge/qr_symbol_layout.h"

namespace quivan::qr {

SymbolGrid::SymbolGrid(int version)
    : version_(version),
      side_(SymbolSide(version)),
      reserved_(static_cast<std::size_t>(side_ * side_), 0),
      frame_dark_(static_cast<std::size_t>(side_ * side_), 0) {
    DrawFinder(0, 0);
    DrawFinder(side_ - 7, 0);
    DrawFinder(0, side_ - 7);
    DrawTiming();
    const std::vector<int> centres = AlignmentCentres(version);
    const int count = static_cast<int>(centres.size());
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            // These three corners of the centre lattice lie on the finder patterns; the fourth, at
            // the bottom right, does get a pattern. Version 2 has centres 6 and 18, so only (18,
            // 18) is drawn.
            const bool on_finder =
                (i == 0 && j == 0) || (i == 0 && j == count - 1) || (i == count - 1 && j == 0);
            if (!on_finder)
                DrawAlignment(centres[i], centres[j]);
        }
    }
    ReserveFormatAreas();
    DrawVersionInformation();
    WalkDataModules();
}

// Positions off the grid are dropped because the separator ring of a corner finder reaches one
// module beyond the edge. Without the test, a row of -1 or side_ would land in a neighbouring
// column of the flat array.
void SymbolGrid::Reserve(int column, int row, bool dark) {
    if (column < 0 || row < 0 || column >= side_ || row >= side_)
        return;
    reserved_[Index(column, row)] = 1;
    frame_dark_[Index(column, row)] = dark ? 1 : 0;
}

// The 7 x 7 finder pattern with its light separator ring around it.
void SymbolGrid::DrawFinder(int left, int top) {
    for (int dy = -1; dy <= 7; ++dy) {
        for (int dx = -1; dx <= 7; ++dx) {
            // Rings around the centre: distances 0 and 1 form the dark 3 x 3 core, 2 is light, 3
            // is the dark border and 4 the light separator.
            const int distance = std::max(std::abs(dx - 3), std::abs(dy - 3));
            const bool dark = distance != 2 && distance != 4;
            Reserve(left + dx, top + dy, dark);
        }
    }
}

void SymbolGrid::DrawAlignment(int centre_column, int centre_row) {
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const int distance = std::max(std::abs(dx), std::abs(dy));
            Reserve(centre_column + dx, centre_row + dy, distance != 1);
        }
    }
}

void SymbolGrid::DrawTiming() {
    for (int i = 8; i < side_ - 8; ++i) {
        Reserve(i, 6, i % 2 == 0);
        Reserve(6, i, i % 2 == 0);
    }
}

void SymbolGrid::ReserveFormatAreas() {
    for (int i = 0; i <= 8; ++i) {
        // The timing patterns cross this strip at (6, 8) and (8, 6), both dark; reserving them
        // again would turn them light.
        if (!IsReserved(i, 8))
            Reserve(i, 8, false);
        if (!IsReserved(8, i))
            Reserve(8, i, false);
    }
    // The column run ends at row side_ - 8, the same module as 4 * version_ + 9, so the dark
    // module has to be set after this loop.
    for (int i = 0; i < 8; ++i) {
        Reserve(side_ - 1 - i, 8, false);
        Reserve(8, side_ - 1 - i, false);
    }
    // The single dark module above the lower format copy.
    Reserve(8, 4 * version_ + 9, true);
}

void SymbolGrid::DrawVersionInformation() {
    if (version_ < 7)
        return;
    const uint32_t word = VersionWord(version_);
    for (int i = 0; i < 18; ++i) {
        const bool dark = (word >> i) & 1;
        // The 18 bits fill a block of 6 by 3 modules, lowest bit first, and the second copy is its
        // transpose. Bit 0 goes to column side_ - 11, row 0, and bit 17 to column side_ - 9, row
        // 5.
        const int near_edge = i / 3;
        const int across = side_ - 11 + i % 3;
        Reserve(across, near_edge, dark);  // above the top-right finder
        Reserve(near_edge, across, dark);  // left of the bottom-left finder
    }
}

void SymbolGrid::WalkDataModules() {
    for (int right = side_ - 1; right >= 1; right -= 2) {
        // Column 6 is the vertical timing pattern, so the remaining pairs shift left by one: 8-7,
        // then 5-4, 3-2 and 1-0.
        if (right == 6)
            right = 5;
        // The direction alternates from pair to pair, also across the shift. With side 21, right =
        // 20 goes up, 18 down, 8 up and 5 down.
        const bool upward = ((right + 1) & 2) == 0;
        for (int step = 0; step < side_; ++step) {
            const int row = upward ? side_ - 1 - step : step;
            for (int j = 0; j < 2; ++j) {
                const int column = right - j;
                if (!IsReserved(column, row))
                    data_order_.push_back({column, row});
            }
        }
    }
}

std::vector<int> SymbolGrid::AlignmentCentres(int version) {
    if (version < 2)
        return {};
    const int count = version / 7 + 2;
    const int side = SymbolSide(version);
    // Equal spacing (an even number of modules) from the last centre back towards the first,
    // which stays at 6; version 32 is the standard's one exception.
    const int step = version == 32 ? 26 : (version * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    std::vector<int> centres(static_cast<std::size_t>(count));
    centres[0] = 6;
    // Version 7 has 3 centres, side 45 and step 16, which gives 38, 22 and the fixed 6. Any
    // unevenness falls in the first gap: version 32 gives 34 after 6, then steps of 26 up to 138.
    for (int i = count - 1, position = side - 7; i >= 1; --i, position -= step) {
        centres[static_cast<std::size_t>(i)] = position;
    }
    return centres;
}

uint32_t SymbolGrid::VersionWord(int version) {
    constexpr uint32_t kGenerator = 0x1F25;  // x^12 + x^11 + x^10 + x^9 + x^8 + x^5 + x^2 + 1
    uint32_t remainder = static_cast<uint32_t>(version) << 12;
    // Long division modulo 2 clears bits 17 to 12 and leaves a 12-bit remainder. Version 7 starts
    // as 0x7000, becomes 0x0C94 after one subtraction at bit 14, and the word is 0x7C94.
    for (int bit = 17; bit >= 12; --bit) {
        if (remainder & (1u << bit))
            remainder ^= kGenerator << (bit - 12);
    }
    return (static_cast<uint32_t>(version) << 12) | remainder;
}

}  // namespace quivan::qr
