// Reed-Solomon error-correction codewords of one block, by long division of the block's data
// polynomial (times x^e) by the generator polynomial, using the generator table's rows: row c
// holds c times each generator coefficient below the leading one, highest degree first.
#pragma once

#include <cstdint>
#include <span>

namespace quivan::qr {

// Writes ec.size() error-correction codewords for `data`. `generator_rows` holds 256 rows of
// ec.size() bytes. False (and nothing written) when data and EC exceed 255 codewords.
bool ComputeErrorCorrection(std::span<const uint8_t> data, std::span<const uint8_t> generator_rows,
                            std::span<uint8_t> ec);

}  // namespace quivan::qr
