// The fixed facts of QR Code Model 2 symbols that both the table generator and the encoder
// need: symbol sizes, codeword counts, the error-correction block structure, and the ids under
// which the library carries its symbology tables.
#pragma once

#include <array>
#include <cstdint>

namespace quivan::qr {

inline constexpr int kMinVersion = 1;
inline constexpr int kMaxVersion = 40;

// Error-correction level index: the symbology's 2-bit indicator, and the table selector.
inline constexpr int kLevelM = 0;
inline constexpr int kLevelL = 1;
inline constexpr int kLevelH = 2;
inline constexpr int kLevelQ = 3;
inline constexpr int kLevelCount = 4;

// 'L', 'M', 'Q' or 'H' to the level index; any other letter counts as M.
constexpr int LevelIndexOf(char level) {
    switch (level) {
        case 'L':
            return kLevelL;
        case 'Q':
            return kLevelQ;
        case 'H':
            return kLevelH;
        default:
            return kLevelM;
    }
}

constexpr int SymbolSide(int version) {
    return 17 + 4 * version;
}

// Modules left for codewords once the function patterns, format and version information are
// taken out (the count the placement walk visits).
constexpr int DataModuleCount(int version) {
    int modules = (16 * version + 128) * version + 64;
    if (version >= 2) {
        const int alignment_per_axis = version / 7 + 2;
        modules -= (25 * alignment_per_axis - 10) * alignment_per_axis - 55;
        if (version >= 7)
            modules -= 36;
    }
    return modules;
}

constexpr int TotalCodewords(int version) {
    return DataModuleCount(version) / 8;
}
constexpr int RemainderBits(int version) {
    return DataModuleCount(version) % 8;
}

namespace detail {
// Error-correction codewords per block and number of blocks, indexed [level][version]
// in the order L, M, Q, H (index 0 unused).
inline constexpr int8_t kEcPerBlock[4][41] = {
    {-1, 7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {-1, 13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
};
inline constexpr int8_t kBlockCount[4][41] = {
    {-1, 1, 1, 1,  1,  1,  2,  2,  2,  2,  4,  4,  4,  4,  4,  6,  6,  6,  6,  7, 8,
     8,  9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {-1, 1,  1,  1,  2,  2,  4,  4,  4,  5,  5,  5,  8,  9,  9,  10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {-1, 1,  1,  2,  2,  4,  4,  6,  6,  8,  8,  8,  10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {-1, 1,  1,  2,  4,  4,  4,  5,  6,  8,  8,  11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
};
// Level index (M, L, H, Q) to the row of the tables above (L, M, Q, H).
inline constexpr int kRowOfLevel[4] = {1, 0, 3, 2};
}  // namespace detail

constexpr int EcCodewordsPerBlock(int version, int level_index) {
    return detail::kEcPerBlock[detail::kRowOfLevel[level_index]][version];
}
constexpr int BlockCount(int version, int level_index) {
    return detail::kBlockCount[detail::kRowOfLevel[level_index]][version];
}
constexpr int DataCodewords(int version, int level_index) {
    return TotalCodewords(version) -
           EcCodewordsPerBlock(version, level_index) * BlockCount(version, level_index);
}

// Table ids and sizes.
constexpr int PlacementTableId(int version, int level_index) {
    return 101 + 4 * (version - 1) + level_index;
}
constexpr int FrameTableId(int version) {
    return 260 + version;
}

// The error-correction codeword counts that have a generator table, in id order from 301.
inline constexpr std::array<int, 31> kGeneratorDegrees = {
    7,  10, 13, 15, 16, 17, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36,
    40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62, 64, 66, 68};
inline constexpr int kFirstGeneratorTableId = 301;

// The generator table id for a count of error-correction codewords, or 0 when there is none.
constexpr int GeneratorTableId(int ec_codewords) {
    for (std::size_t i = 0; i < kGeneratorDegrees.size(); ++i) {
        if (kGeneratorDegrees[i] == ec_codewords)
            return kFirstGeneratorTableId + static_cast<int>(i);
    }
    return 0;
}

inline constexpr int kFirstTableId = 101;
inline constexpr int kLastTableId = kFirstGeneratorTableId + 30;

// Placement table layout: X, Y and MASK of A = DataModuleCount bytes each, then the 15 columns
// and 15 rows of the second format copy, the EC count per block and the block lengths.
constexpr int PlacementTableSize(int version, int level_index) {
    return 3 * DataModuleCount(version) + 31 + BlockCount(version, level_index);
}
constexpr int FrameTableSize(int version) {
    return SymbolSide(version) * (SymbolSide(version) + 1);
}
constexpr int GeneratorTableSize(int ec_codewords) {
    return 256 * ec_codewords;
}

}  // namespace quivan::qr
