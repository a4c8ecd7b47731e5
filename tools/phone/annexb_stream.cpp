/*
 * Finds where each picture begins in a buffer of H.264 NAL units and works out the frame rate from
 * a sequence parameter set. ReadAnnexBStream cuts the buffer at its start codes, walks the units
 * in order and hands parameter sets to SequenceFrameRate until one yields a rate.
 * SequenceFrameRate takes the fields one after another from a BitReader, so a field must be
 * consumed even when its value is unused, or the later ones shift. Running out of data is
 * remembered by the reader and checked before a rate is computed.
 */
#include "tools/phone/annexb_stream.h"

namespace quivan::phone {

namespace {

constexpr uint8_t kNalSlice = 1;
constexpr uint8_t kNalIdrSlice = 5;
constexpr uint8_t kNalSequenceParameterSet = 7;

// Reads the bits of a NAL unit's payload, skipping emulation prevention bytes (the 3 of
// 00 00 03). Reading past the end gives zero bits and marks the reader failed.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t length) : data_(data), length_(length) {}

    // Takes the highest unread bit of the current byte first. At the end of the data bit_ stays 0,
    // so each further call fails again.
    uint32_t Bit() {
        if (bit_ == 0 && !NextByte())
            return 0;
        --bit_;
        return (current_ >> bit_) & 1u;
    }
    uint32_t Bits(int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 1 | Bit();
        return value;
    }
    // Exp-Golomb ue(v).
    uint32_t Unsigned() {
        // n zero bits, a 1, then n more bits give 2^n - 1 plus those bits: 00101 has two zeros and
        // the tail 01, so 3 + 1 = 4.
        int zeros = 0;
        while (Bit() == 0) {
            // Past the end Bit() gives zeros for ever, so the failure check ends the loop; the
            // limit of 31 keeps the shift below within 32 bits.
            if (failed_ || ++zeros > 31) {
                failed_ = true;
                return 0;
            }
        }
        return ((1u << zeros) - 1) + Bits(zeros);
    }
    int32_t Signed() {
        // Codes alternate in sign: 1, 2, 3, 4 become 1, -1, 2, -2.
        uint32_t code = Unsigned();
        return code & 1 ? static_cast<int32_t>((code + 1) / 2) : -static_cast<int32_t>(code / 2);
    }
    bool Failed() const { return failed_; }

private:
    bool NextByte() {
        if (position_ >= length_) {
            failed_ = true;
            return false;
        }
        // In 00 00 03 01 the 3 is dropped and 01 comes next. The zero count restarts, so a second
        // 00 00 03 right behind is recognised too.
        if (zeros_ >= 2 && data_[position_] == 3) {
            zeros_ = 0;
            ++position_;
            if (position_ >= length_) {
                failed_ = true;
                return false;
            }
        }
        current_ = data_[position_++];
        zeros_ = current_ == 0 ? zeros_ + 1 : 0;
        bit_ = 8;
        return true;
    }

    // Borrowed, so the buffer must outlive the reader.
    const uint8_t* data_;
    size_t length_;
    size_t position_ = 0;
    // Zero bytes delivered in a row just before position_.
    int zeros_ = 0;
    uint8_t current_ = 0;
    // Unread bits left in current_; 0 makes the next read fetch a byte.
    int bit_ = 0;
    bool failed_ = false;
};

// Entries are coded as differences from the previous one. Once next becomes 0 (last 8, difference
// -8) the rest of the list is not in the stream, so nothing more may be read for it.
void SkipScalingList(BitReader& bits, int size) {
    int32_t last = 8;
    int32_t next = 8;
    for (int i = 0; i < size && !bits.Failed(); ++i) {
        if (next != 0)
            next = (last + bits.Signed() + 256) % 256;
        last = next == 0 ? last : next;
    }
}

// Profiles whose parameter set carries the chroma format, bit depths and scaling lists. A profile
// wrongly left out or added would misalign every field after the set's id.
bool HasChromaFormat(uint32_t profile) {
    switch (profile) {
        case 100:
        case 110:
        case 122:
        case 244:
        case 44:
        case 83:
        case 86:
        case 118:
        case 128:
        case 138:
        case 139:
        case 134:
        case 135:
            return true;
        default:
            return false;
    }
}

// Offsets into the whole buffer; end is one past the last byte.
struct NalUnit {
    size_t start;    // its start code
    size_t payload;  // its header byte
    size_t end;
};

std::vector<NalUnit> SplitNalUnits(const std::vector<uint8_t>& bytes) {
    std::vector<NalUnit> units;
    const size_t size = bytes.size();
    size_t i = 0;
    auto find_start = [&](size_t from, size_t* code_start, size_t* payload) {
        for (size_t at = from; at + 3 <= size; ++at) {
            // A zero just before 00 00 01 is counted into the start code. With 00 00 00 01 at
            // offset 10 the match is at 11, code_start is 10 and payload 14. The bound on from
            // keeps the search from reaching back before its own start.
            if (bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 1) {
                *code_start = at > from && bytes[at - 1] == 0 ? at - 1 : at;
                *payload = at + 3;
                return true;
            }
        }
        return false;
    };
    size_t code_start = 0;
    size_t payload = 0;
    if (!find_start(i, &code_start, &payload))
        return units;
    for (;;) {
        size_t next_code = 0;
        size_t next_payload = 0;
        const bool more = find_start(payload, &next_code, &next_payload);
        units.push_back({code_start, payload, more ? next_code : size});
        if (!more)
            break;
        code_start = next_code;
        payload = next_payload;
    }
    return units;
}

}  // namespace

double SequenceFrameRate(const uint8_t* nal, size_t length) {
    // The low five bits of the header byte are the unit type.
    if (length < 4 || (nal[0] & 0x1F) != kNalSequenceParameterSet)
        return 0;
    BitReader bits(nal + 1, length - 1);
    const uint32_t profile = bits.Bits(8);
    bits.Bits(16);    // constraint flags, level
    bits.Unsigned();  // seq_parameter_set_id
    if (HasChromaFormat(profile)) {
        const uint32_t chroma_format = bits.Unsigned();
        // Only format 3 (4:4:4) carries this extra flag.
        if (chroma_format == 3)
            bits.Bit();
        bits.Unsigned();  // bit depths
        bits.Unsigned();
        bits.Bit();
        if (bits.Bit()) {  // seq_scaling_matrix_present_flag
            // The first six lists have 16 entries, the others 64; each is present only when its
            // own flag is set.
            for (int i = 0; i < (chroma_format != 3 ? 8 : 12); ++i) {
                if (bits.Bit())
                    SkipScalingList(bits, i < 6 ? 16 : 64);
            }
        }
    }
    bits.Unsigned();  // log2_max_frame_num_minus4
    const uint32_t order_type = bits.Unsigned();
    if (order_type == 0) {
        bits.Unsigned();
    } else if (order_type == 1) {
        bits.Bit();
        bits.Signed();
        bits.Signed();
        const uint32_t cycle = bits.Unsigned();
        // The count comes from the stream and may be huge, so the loop also ends when the data
        // runs out.
        for (uint32_t i = 0; i < cycle && !bits.Failed(); ++i)
            bits.Signed();
    }
    bits.Unsigned();  // max_num_ref_frames
    bits.Bit();
    bits.Unsigned();  // picture size in macroblocks
    bits.Unsigned();
    if (!bits.Bit())  // frame_mbs_only_flag
        bits.Bit();
    bits.Bit();
    if (bits.Bit()) {  // frame_cropping_flag
        for (int i = 0; i < 4; ++i)
            bits.Unsigned();
    }
    if (!bits.Bit())  // vui_parameters_present_flag
        return 0;
    // The value 255 means that width and height follow as two 16-bit numbers; the eight bits exist
    // only when the flag before them is set.
    if (bits.Bit() && bits.Bits(8) == 255)  // aspect ratio, extended
        bits.Bits(32);
    if (bits.Bit())  // overscan
        bits.Bit();
    if (bits.Bit()) {  // video signal type
        bits.Bits(4);
        if (bits.Bit())
            bits.Bits(24);
    }
    if (bits.Bit()) {  // chroma location
        bits.Unsigned();
        bits.Unsigned();
    }
    if (!bits.Bit())  // timing_info_present_flag
        return 0;
    const uint32_t units_in_tick = bits.Bits(32);
    const uint32_t time_scale = bits.Bits(32);
    // One check covers all the reads above, since zeros read past the end may have steered the
    // parsing. For good data, 1 unit in a tick and a time scale of 60 give 60 / 2 = 30 pictures
    // per second.
    if (bits.Failed() || units_in_tick == 0 || time_scale == 0)
        return 0;
    // A frame lasts two ticks (one for each field).
    return static_cast<double>(time_scale) / (2.0 * units_in_tick);
}

std::optional<AnnexBStream> ReadAnnexBStream(std::vector<uint8_t> bytes) {
    AnnexBStream stream;
    std::optional<size_t> pending;  // the first non-picture unit since the last slice
    for (const NalUnit& unit : SplitNalUnits(bytes)) {
        // Two adjacent start codes, or one at the very end, leave a unit without a header byte.
        if (unit.payload >= unit.end)
            continue;
        const uint8_t type = bytes[unit.payload] & 0x1F;
        if (type == kNalSlice || type == kNalIdrSlice) {
            // first_mb_in_slice is 0, coded as the single bit 1, for a picture's first slice.
            const bool first_slice =
                unit.payload + 1 < unit.end && (bytes[unit.payload + 1] & 0x80) != 0;
            if (first_slice)
                stream.picture_starts.push_back(pending.value_or(unit.start));
            // Reset after later slices of a picture too, so a unit between two slices of one
            // picture cannot become the start of the next picture.
            pending.reset();
            continue;
        }
        // Only the first such unit counts: with a parameter set at 0, another at 20 and the slice
        // at 30, the picture starts at 0.
        if (!pending)
            pending = unit.start;
        if (type == kNalSequenceParameterSet && stream.frame_rate == 0) {
            stream.frame_rate =
                SequenceFrameRate(bytes.data() + unit.payload, unit.end - unit.payload);
        }
    }
    if (stream.picture_starts.empty())
        return std::nullopt;
    // Moved last because the loop still reads bytes; the starts are offsets, so they stay right.
    stream.bytes = std::move(bytes);
    return stream;
}

}  // namespace quivan::phone
