/*
 * Computes the byte tables that replace the symbol rules with lookups. A placement table combines
 * the walk order of a SymbolGrid with the block structure, so that a bit's index in the plain
 * codeword sequence leads straight to its module. Frame tables are the grid's dark modules as
 * text, and generator tables hold the multiples of a Reed-Solomon generator polynomial.
 * BuildAllTables collects them with their ids; a failed consistency check throws through it, so no
 * partial set is returned.
 */
#include "qrforge/tablegen/symbology_tables.h"

#include <stdexcept>
#include <string>

#include "qrforge/qr_symbol_layout.h"
#include "qrforge/tablegen/galois_field.h"
#include "qrforge/tablegen/symbol_grid.h"

namespace quivan::qr {

namespace {

void Require(bool condition, const std::string& what) {
    if (!condition)
        throw std::runtime_error(what);
}

// The standard's mask conditions with references 0 to 7 (i = row, j = column).
bool MaskInverts(int reference, int i, int j) {
    switch (reference) {
        case 0:
            return (i + j) % 2 == 0;
        case 1:
            return i % 2 == 0;
        case 2:
            return j % 3 == 0;
        case 3:
            return (i + j) % 3 == 0;
        case 4:
            return (i / 2 + j / 3) % 2 == 0;
        case 5:
            return (i * j) % 2 + (i * j) % 3 == 0;
        case 6:
            return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
        default:
            return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    }
}

}  // namespace

uint8_t MaskBits(int column, int row) {
    uint8_t bits = 0;
    for (int k = 0; k < 8; ++k) {
        // MaskInverts takes the row first, the reverse of this function's parameters. Column 1,
        // row 0 meets conditions 1, 4, 5 and 6, which gives 0x72.
        if (MaskInverts(k, row, column))
            bits |= static_cast<uint8_t>(1u << k);
    }
    return bits;
}

// With a data modules, the table holds a columns, a rows and a mask bytes, then 15 columns and 15
// rows of the format copy, the error correction count per block, and one length per block. Readers
// find each part by offset alone, so a change of order or width has to be made on both sides.
std::vector<uint8_t> BuildPlacementTable(int version, int level_index) {
    const SymbolGrid grid(version);
    const int side = grid.Side();
    const int modules = DataModuleCount(version);
    const int total = TotalCodewords(version);
    const int blocks = BlockCount(version, level_index);
    const int ec = EcCodewordsPerBlock(version, level_index);
    const std::vector<GridPosition>& order = grid.DataModuleOrder();
    Require(static_cast<int>(order.size()) == modules,
            "version " + std::to_string(version) + ": data module count differs");

    // Blocks in the standard's order: the shorter ones first, each one codeword longer after.
    const int short_length = total / blocks;
    // The remainder is the number of blocks that are one codeword longer. 134 codewords in 4
    // blocks, as in version 5 at level Q, give lengths 33, 33, 34 and 34.
    const int long_blocks = total % blocks;
    std::vector<int> length(static_cast<std::size_t>(blocks));
    for (int j = 0; j < blocks; ++j)
        length[j] = short_length + (j >= blocks - long_blocks ? 1 : 0);
    // Each block needs at least one data codeword, and a Reed-Solomon block over GF(256) can have
    // at most 255 codewords, which also lets its length fit in one byte.
    Require(short_length - ec > 0 && short_length + 1 <= 255, "block lengths out of range");

    // Position of each codeword of the concatenated order (all data, then all EC, block by
    // block) in the interleaved sequence that the placement walk lays down.
    std::vector<int> data_start(static_cast<std::size_t>(blocks));
    int data_total = 0;
    for (int j = 0; j < blocks; ++j) {
        // Running sum of the data lengths: with 18 error correction codewords per block, the
        // example's starts are 0, 15, 30 and 46, and data_total ends at 62.
        data_start[j] = data_total;
        data_total += length[j] - ec;
    }
    std::vector<int> interleaved(static_cast<std::size_t>(total), -1);
    int next = 0;
    for (int i = 0; i < short_length + 1 - ec; ++i) {
        for (int j = 0; j < blocks; ++j) {
            // The last round reaches only the longer blocks; the shorter ones have no codeword
            // left. In the example blocks 2 and 3 take places 60 and 61.
            if (i < length[j] - ec)
                interleaved[data_start[j] + i] = next++;
        }
    }
    // Every block has the same number of error correction codewords, so no length test is needed;
    // next continues from the data, and the first of them takes place 62.
    for (int i = 0; i < ec; ++i) {
        for (int j = 0; j < blocks; ++j)
            interleaved[data_total + j * ec + i] = next++;
    }
    Require(next == total, "interleaving does not cover every codeword");

    const std::size_t a = static_cast<std::size_t>(modules);
    std::vector<uint8_t> table(static_cast<std::size_t>(PlacementTableSize(version, level_index)));
    for (int p = 0; p < modules; ++p) {
        // A bit keeps its place within its codeword while the codeword moves. In the example p =
        // 10 is bit 2 of codeword 1, which is interleaved to place 4, so the walk index is 34.
        // Modules beyond the last whole codeword are remainder modules and keep their own index.
        const int walk_index = p < 8 * total ? 8 * interleaved[p / 8] + p % 8 : p;
        const GridPosition module = order[static_cast<std::size_t>(walk_index)];
        table[p] = static_cast<uint8_t>(module.column);
        table[a + p] = static_cast<uint8_t>(module.row);
        table[2 * a + p] = MaskBits(module.column, module.row);
    }
    // Second copy of the format information: column 8 from the bottom up, then row 8 towards
    // the right edge.
    for (int l = 0; l < 15; ++l) {
        // The first 7 positions run up column 8 from row side - 1 to side - 7, the other 8 along
        // row 8 from column side - 8 to side - 1. The dark module at row side - 8 is left out.
        const bool vertical = l < 7;
        table[3 * a + l] = static_cast<uint8_t>(vertical ? 8 : side - 15 + l);
        table[3 * a + 15 + l] = static_cast<uint8_t>(vertical ? side - 1 - l : 8);
    }
    table[3 * a + 30] = static_cast<uint8_t>(ec);
    for (int j = 0; j < blocks; ++j)
        table[3 * a + 31 + j] = static_cast<uint8_t>(length[j]);
    return table;
}

std::vector<uint8_t> BuildFrameTable(int version) {
    const SymbolGrid grid(version);
    const int side = grid.Side();
    std::vector<uint8_t> table;
    table.reserve(static_cast<std::size_t>(FrameTableSize(version)));
    // Text goes row by row although the grid is indexed by column first, so the module at (column,
    // row) is at row * (side + 1) + column, counting the newlines. Data and format modules come
    // out as '0'.
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            table.push_back(grid.IsFrameDark(column, row) ? '1' : '0');
        }
        table.push_back('\n');
    }
    return table;
}

std::vector<uint8_t> BuildGeneratorTable(int ec_codewords) {
    static const GaloisField256 field;
    const std::vector<uint8_t> generator = field.GeneratorPolynomial(ec_codewords);
    const std::size_t e = static_cast<std::size_t>(ec_codewords);
    std::vector<uint8_t> table(256 * e, 0);
    // Row c holds c times the generator without its leading 1, which is what one division step
    // subtracts for leading value c; row 0 stays zero. For degree 2 the generator is 1, 3, 2, so
    // row 2 would be 6, 4.
    for (int c = 1; c < 256; ++c) {
        for (std::size_t k = 0; k < e; ++k) {
            table[static_cast<std::size_t>(c) * e + k] =
                field.Multiply(static_cast<uint8_t>(c), generator[k + 1]);
        }
    }
    return table;
}

std::vector<SymbologyTable> BuildAllTables() {
    std::vector<SymbologyTable> tables;
    for (int version = kMinVersion; version <= kMaxVersion; ++version) {
        for (int level = 0; level < kLevelCount; ++level) {
            tables.push_back(
                {PlacementTableId(version, level), BuildPlacementTable(version, level)});
        }
    }
    for (int version = kMinVersion; version <= kMaxVersion; ++version) {
        tables.push_back({FrameTableId(version), BuildFrameTable(version)});
    }
    for (int degree : kGeneratorDegrees) {
        tables.push_back({GeneratorTableId(degree), BuildGeneratorTable(degree)});
    }
    return tables;
}

}  // namespace quivan::qr
