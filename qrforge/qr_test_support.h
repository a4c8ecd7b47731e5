// Helpers shared by the qrforge tests: plain GF(256) arithmetic, the mask conditions written
// out, and reading format information back from a symbol.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qrforge/module_matrix.h"
#include "qrforge/qr_format_information.h"

namespace quivan::qr::test {

// GF(256) multiplication by shift and add, without tables.
inline uint8_t SlowMultiply(uint8_t a, uint8_t b) {
    unsigned product = 0, x = a;
    for (int i = 0; i < 8; ++i) {
        if (b & (1 << i))
            product ^= x;
        x <<= 1;
        if (x & 0x100)
            x ^= 0x11D;
    }
    return static_cast<uint8_t>(product);
}

// (x - 1)(x - 2)(x - 4)... with e factors, highest degree first, leading 1 included.
inline std::vector<uint8_t> SlowGenerator(int e) {
    std::vector<uint8_t> generator{1};
    uint8_t root = 1;
    for (int i = 0; i < e; ++i) {
        std::vector<uint8_t> next(generator.size() + 1, 0);
        for (std::size_t j = 0; j < generator.size(); ++j) {
            next[j] ^= generator[j];
            next[j + 1] ^= SlowMultiply(generator[j], root);
        }
        generator = next;
        root = SlowMultiply(root, 2);
    }
    return generator;
}

// The standard's mask conditions, i = row, j = column.
inline bool MaskCondition(int k, int i, int j) {
    switch (k) {
        case 0:
            return (i + j) % 2 == 0;
        case 1:
            return i % 2 == 0;
        case 2:
            return j % 3 == 0;
        case 3:
            return (i + j) % 3 == 0;
        case 4:
            return ((i / 2) + (j / 3)) % 2 == 0;
        case 5:
            return (i * j) % 6 == 0;
        case 6:
            return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
        default:
            return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    }
}

// Format characters 0-14 of the first copy of a symbol whose module (column, row) is dark
// when dark(column, row) is true.
template <typename Dark>
std::string ReadFirstFormatCopy(Dark dark) {
    std::string format;
    for (const ModulePosition& position : kFormatFirstCopy) {
        format += dark(position.column, position.row) ? '1' : '0';
    }
    return format;
}

// The mask a format text names for a level, or -1.
inline int MaskNamedBy(const std::string& format, int level_index) {
    for (int k = 0; k < 8; ++k) {
        if (format == FormatText(level_index, k).data())
            return k;
    }
    return -1;
}

}  // namespace quivan::qr::test
