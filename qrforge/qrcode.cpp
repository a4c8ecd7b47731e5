#include "qrforge/qrcode.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "qrforge/qr_bit_stream.h"
#include "qrforge/qr_format_information.h"
#include "qrforge/qr_mask_score.h"
#include "qrforge/qr_reed_solomon.h"
#include "qrforge/qr_symbol_layout.h"
#include "qrforge/qr_table_store.h"

namespace quivan::qr {

namespace {

using qr::ModuleMatrix;

constexpr std::array<uint16_t, 32> kFormatWords = [] {
    std::array<uint16_t, 32> words{};
    for (int value = 0; value < 32; ++value)
        words[value] = qr::FormatWord(value >> 3, value & 7);
    return words;
}();

// A private copy of a table with the expected length as upper bound; a shorter table leaves
// the rest zero.
std::vector<uint8_t> LoadTable(int id, int expected_size) {
    std::vector<uint8_t> copy(static_cast<std::size_t>(expected_size), 0);
    const std::span<const uint8_t> stored = qr::FindSymbologyTable(id);
    std::copy_n(stored.begin(), std::min(stored.size(), copy.size()), copy.begin());
    return copy;
}

// The smallest version whose data capacity holds the stream and its widened count field.
int SmallestVersionFor(const qr::BitStream& stream, int level_index) {
    for (int v = qr::kMinVersion; v <= qr::kMaxVersion; ++v) {
        if (8 * qr::DataCodewords(v, level_index) >= stream.BitCount() + stream.ExtraCountBits(v)) {
            return v;
        }
    }
    return 0;
}

// All data codewords followed by the EC codewords of each block; empty when the block list
// of the placement table does not match the version.
std::vector<uint8_t> AddErrorCorrection(const std::vector<uint8_t>& data, int total_codewords,
                                        std::span<const uint8_t> block_lengths, int ec,
                                        std::span<const uint8_t> generator_rows) {
    int data_sum = 0;
    for (uint8_t length : block_lengths) {
        if (length <= ec)
            return {};
        data_sum += length - ec;
    }
    if (data_sum != static_cast<int>(data.size()) ||
        data_sum + ec * static_cast<int>(block_lengths.size()) != total_codewords) {
        return {};
    }
    std::vector<uint8_t> codewords(static_cast<std::size_t>(total_codewords), 0);
    std::copy(data.begin(), data.end(), codewords.begin());
    std::size_t offset = 0;
    std::size_t ec_offset = data.size();
    const std::size_t e = static_cast<std::size_t>(ec);
    for (uint8_t length : block_lengths) {
        const std::size_t block_data = static_cast<std::size_t>(length) - e;
        if (!qr::ComputeErrorCorrection(std::span(data).subspan(offset, block_data), generator_rows,
                                        std::span(codewords).subspan(ec_offset, e))) {
            return {};
        }
        offset += block_data;
        ec_offset += e;
    }
    return codewords;
}

}  // namespace

ModuleMatrix CQrcode::Encode(const uint8_t* data, int32_t length, int32_t& side) {
    if (length <= 0) {
        side = 1;
        return ModuleMatrix(1, 0);
    }
    side = 0;
    if (data == nullptr || version < 0 || version > qr::kMaxVersion)
        return {};

    const int level_index = qr::LevelIndexOf(level);
    qr::BitStream stream(
        qr::DataModeOf(mode), data, length,
        {structured_append_total, structured_append_position, structured_append_parity});
    int v = version;
    if (v == 0) {
        v = SmallestVersionFor(stream, level_index);
        if (v == 0)
            return {};
        version = v;
    }
    stream.WidenCountField(v);
    const std::vector<uint8_t> data_codewords =
        stream.DataCodewords(8 * qr::DataCodewords(v, level_index));
    if (data_codewords.empty())
        return {};

    const int n = qr::SymbolSide(v);
    const int total = qr::TotalCodewords(v);
    const std::size_t a = static_cast<std::size_t>(qr::DataModuleCount(v));
    const std::vector<uint8_t> placement =
        LoadTable(qr::PlacementTableId(v, level_index), qr::PlacementTableSize(v, level_index));
    const uint8_t* column_of = placement.data();
    const uint8_t* row_of = column_of + a;
    const uint8_t* mask_of = row_of + a;
    const uint8_t* format_column = mask_of + a;
    const uint8_t* format_row = format_column + 15;
    const int ec = format_row[15];
    const std::span<const uint8_t> block_lengths(
        format_row + 16, static_cast<std::size_t>(qr::BlockCount(v, level_index)));

    const int generator_id = qr::GeneratorTableId(ec);
    if (generator_id == 0)
        return {};
    const std::vector<uint8_t> generator_rows = LoadTable(generator_id, qr::GeneratorTableSize(ec));
    const std::vector<uint8_t> codewords =
        AddErrorCorrection(data_codewords, total, block_lengths, ec, generator_rows);
    if (codewords.empty())
        return {};

    // Placement: every codeword bit goes to its module, as 0xFF or 0x00 under the mask bits.
    ModuleMatrix matrix(n, 0);
    const std::size_t codeword_bits = 8 * static_cast<std::size_t>(total);
    for (std::size_t p = 0; p < a; ++p) {
        if (column_of[p] >= n || row_of[p] >= n)
            continue;
        uint8_t value = 0xFF;  // remainder modules are dark before masking
        if (p < codeword_bits)
            value = (codewords[p / 8] >> (7 - p % 8)) & 1 ? 0xFF : 0x00;
        matrix.At(column_of[p], row_of[p]) = value ^ mask_of[p];
    }

    const int mask = qr::ChooseMask(qr::ScoreMaskCandidates(matrix, static_cast<int>(a)));

    const uint16_t format = kFormatWords[static_cast<std::size_t>(level_index * 8 + mask)];
    for (int l = 0; l < 15; ++l) {
        const uint8_t value = (format >> (14 - l)) & 1 ? 0xFF : 0x00;
        matrix.At(qr::kFormatFirstCopy[l].column, qr::kFormatFirstCopy[l].row) = value;
        if (format_column[l] < n && format_row[l] < n) {
            matrix.At(format_column[l], format_row[l]) = value;
        }
    }

    const std::vector<uint8_t> frame = LoadTable(qr::FrameTableId(v), qr::FrameTableSize(v));
    ModuleMatrix result(n, 0);
    for (int x = 0; x < n; ++x) {
        for (int y = 0; y < n; ++y) {
            const bool frame_dark = frame[static_cast<std::size_t>(y * (n + 1) + x)] == '1';
            result.At(x, y) = static_cast<uint8_t>(((matrix.At(x, y) >> mask) & 1) | frame_dark);
        }
    }
    side = n;
    return result;
}

}  // namespace quivan::qr
