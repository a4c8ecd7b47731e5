// Builds the library's symbology tables from the standard's rules: the placement tables
// (module of every codeword bit, mask bits, second format copy, block structure), the frame
// templates and the Reed-Solomon generator products.
#pragma once

#include <cstdint>
#include <vector>

namespace quivan::qr {

struct SymbologyTable {
    int id;
    std::vector<uint8_t> bytes;
};

// Bit k set when mask pattern k inverts the module at (column, row).
uint8_t MaskBits(int column, int row);

std::vector<uint8_t> BuildPlacementTable(int version, int level_index);
std::vector<uint8_t> BuildFrameTable(int version);
std::vector<uint8_t> BuildGeneratorTable(int ec_codewords);

// Every table, in id order.
std::vector<SymbologyTable> BuildAllTables();

}  // namespace quivan::qr
