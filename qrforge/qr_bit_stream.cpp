/*
 * Turns input bytes into the data codewords of a QR symbol. The constructor records the segment as
 * a list of value and width entries, with the count field at its narrowest width. For a version of
 * 10 or more, WidenCountField must run before DataCodewords, which packs the entries into bytes
 * and pads them to the capacity. The widths can still change until then because no bits are packed
 * earlier.
 */
#include "qrforge/qr_bit_stream.h"

namespace quivan::qr {

namespace {

// Value of a byte in the alphanumeric set; any other byte counts as 0.
uint32_t AlphanumericValue(uint8_t byte) {
    if (byte >= '0' && byte <= '9')
        return byte - '0';
    if (byte >= 'A' && byte <= 'Z')
        return byte - 'A' + 10;
    switch (byte) {
        case ' ':
            return 36;
        case '$':
            return 37;
        case '%':
            return 38;
        case '*':
            return 39;
        case '+':
            return 40;
        case '-':
            return 41;
        case '.':
            return 42;
        case '/':
            return 43;
        case ':':
            return 44;
        default:
            return 0;
    }
}

// A digit's contribution (its code - 48); the bytes are not checked to be digits.
int32_t DigitValue(uint8_t byte) {
    return static_cast<int32_t>(byte) - 48;
}

}  // namespace

DataMode DataModeOf(char mode) {
    if (mode == 'N')
        return DataMode::kNumeric;
    if (mode == 'A')
        return DataMode::kAlphanumeric;
    // Any other letter falls back to byte mode, which can carry every byte value.
    return DataMode::kByte;
}

void BitStream::Append(uint32_t value, int bits) {
    // The shift needs bits below 32; the widest field passed here has 11.
    entries_.push_back({value & ((1u << bits) - 1u), bits});
    bit_count_ += bits;
}

// The count keeps its full value until the field has its final width.
void BitStream::AppendCount(uint32_t count, int bits) {
    count_entry_ = entries_.size();
    // Unlike Append, this does not mask. A count of 300 in byte mode would shrink to 44 in 8 bits,
    // yet it fits once the field is widened to 16.
    entries_.push_back({count, bits});
    bit_count_ += bits;
}

BitStream::BitStream(DataMode mode, const uint8_t* data, int32_t length,
                     const StructuredAppend& append)
    : mode_(mode) {
    const std::size_t size = length > 0 ? static_cast<std::size_t>(length) : 0;
    // Structured append, mode and count take at most six entries and the data at most one per
    // byte, so the list does not reallocate.
    entries_.reserve(size + 8);
    // The header is written only for a set of two or more symbols. Position and total are stored
    // less one, so symbol 2 of 3 gives 1 and 2.
    if (append.total >= 2) {
        Append(0x3, 4);
        Append(static_cast<uint32_t>(append.position - 1), 4);
        Append(static_cast<uint32_t>(append.total - 1), 4);
        Append(static_cast<uint32_t>(append.parity), 8);
    }
    const uint32_t count = static_cast<uint32_t>(size);
    switch (mode) {
        case DataMode::kNumeric: {
            Append(0x1, 4);
            AppendCount(count, 10);
            std::size_t i = 0;
            for (; i + 3 <= size; i += 3) {
                // Three digits become one number: "123" is stored as 123, and the largest group,
                // 999, fits in 10 bits.
                const int32_t group = DigitValue(data[i]) * 100 + DigitValue(data[i + 1]) * 10 +
                                      DigitValue(data[i + 2]);
                Append(static_cast<uint32_t>(group), 10);
            }
            // Leftover digits take 7 bits for two or 4 bits for one.
            if (size - i == 2) {
                Append(static_cast<uint32_t>(DigitValue(data[i]) * 10 + DigitValue(data[i + 1])),
                       7);
            } else if (size - i == 1) {
                Append(static_cast<uint32_t>(DigitValue(data[i])), 4);
            }
            break;
        }
        case DataMode::kAlphanumeric: {
            Append(0x2, 4);
            AppendCount(count, 9);
            std::size_t i = 0;
            for (; i + 2 <= size; i += 2) {
                // A pair is a base-45 number: "AB" gives 45 * 10 + 11 = 461. The largest, 2024,
                // fits in 11 bits.
                Append(45 * AlphanumericValue(data[i]) + AlphanumericValue(data[i + 1]), 11);
            }
            if (i < size)
                Append(AlphanumericValue(data[i]), 6);
            break;
        }
        case DataMode::kByte: {
            Append(0x4, 4);
            AppendCount(count, 8);
            for (std::size_t i = 0; i < size; ++i)
                Append(data[i], 8);
            break;
        }
    }
}

int BitStream::ExtraCountBits(int version) const {
    if (version < 10)
        return 0;
    // Byte mode widens only once, from 8 to 16 bits; the other modes grow again at version 27.
    if (mode_ == DataMode::kByte)
        return 8;
    return version < 27 ? 2 : 4;
}

void BitStream::WidenCountField(int version) {
    const int extra = ExtraCountBits(version);
    Entry& count = entries_[count_entry_];
    // The extra bits are added to the current width, so a second call would widen the field again.
    count.bits += extra;
    bit_count_ += extra;
}

std::vector<uint8_t> BitStream::DataCodewords(int capacity_bits) const {
    // Data that does not fit gives an empty result, not a shortened one.
    if (capacity_bits < 0 || bit_count_ > capacity_bits)
        return {};
    std::vector<uint8_t> codewords(static_cast<std::size_t>(capacity_bits / 8), 0);
    std::size_t bit = 0;
    // Each entry contributes its low `bits` bits, most significant first.
    auto put = [&](uint32_t value, int bits) {
        for (int b = bits - 1; b >= 0; --b, ++bit) {
            // Bit 0 is the top bit of the first codeword; bit 10 is 0x20 in codeword 1.
            if ((value >> b) & 1u)
                codewords[bit / 8] |= static_cast<uint8_t>(0x80u >> (bit % 8));
        }
    };
    for (const Entry& entry : entries_)
        put(entry.value, entry.bits);
    // The terminator and the zero fill of the last codeword are zero bits: nothing to set.
    const int64_t remaining = capacity_bits - bit_count_;
    // The terminator shrinks when fewer than four bits are left.
    bit += static_cast<std::size_t>(remaining >= 4 ? 4 : remaining);
    // One byte in byte mode uses 4 + 8 + 8 = 20 bits, and the terminator makes 24, so padding
    // starts at codeword 3.
    std::size_t next = (bit + 7) / 8;
    // The XOR switches the pad between 0xEC and 0x11, starting with 0xEC wherever the data ends.
    for (uint8_t pad = 0xEC; next < codewords.size(); ++next, pad ^= 0xEC ^ 0x11) {
        codewords[next] = pad;
    }
    return codewords;
}

}  // namespace quivan::qr
