// The data bit stream of a symbol: mode and count fields and the data, then terminator, packing
// into codewords and the pad codewords.
#pragma once

#include <cstdint>
#include <vector>

namespace quivan::qr {

// Mode letters: 'N' numeric, 'A' alphanumeric, any other value byte mode.
enum class DataMode { kNumeric, kAlphanumeric, kByte };
DataMode DataModeOf(char mode);

struct StructuredAppend {
    int32_t total = 0;  // below 2: no structured-append header
    int32_t position = 0;
    int32_t parity = 0;
};

class BitStream {
public:
    // The entries for the header, mode, count and data; the count field has its narrowest
    // width until WidenCountField is called.
    BitStream(DataMode mode, const uint8_t* data, int32_t length, const StructuredAppend& append);

    // Bits of all entries.
    int64_t BitCount() const { return bit_count_; }
    // Extra count bits for a version (0 for versions 1-9).
    int ExtraCountBits(int version) const;
    void WidenCountField(int version);

    // Packs the stream into capacity_bits / 8 data codewords: terminator, zero fill of the
    // last partial codeword, then 0xEC / 0x11 pad codewords. Empty when the stream does not fit.
    std::vector<uint8_t> DataCodewords(int capacity_bits) const;

private:
    struct Entry {
        uint32_t value;
        int bits;
    };
    void Append(uint32_t value, int bits);
    void AppendCount(uint32_t count, int bits);

    DataMode mode_;
    std::vector<Entry> entries_;
    std::size_t count_entry_ = 0;
    int64_t bit_count_ = 0;
};

}  // namespace quivan::qr
