// An H.264 byte stream in Annex B form (start-code delimited NAL units), as a phone's camera
// encoder produces it: where each picture begins, and the frame rate its sequence parameter
// set announces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quivan::phone {

struct AnnexBStream {
    std::vector<uint8_t> bytes;
    // Offsets of the pictures (access units) in bytes, ascending; a picture begins with the
    // parameter sets and other non-picture units that precede its first slice.
    std::vector<size_t> picture_starts;
    // Pictures per second from the first sequence parameter set's timing; 0 when it has none.
    double frame_rate = 0;
};

// Nothing when the bytes hold no picture.
std::optional<AnnexBStream> ReadAnnexBStream(std::vector<uint8_t> bytes);

// The frame rate of one sequence parameter set NAL unit (its header byte first, emulation
// prevention bytes still in); 0 when it carries no timing or cannot be read.
double SequenceFrameRate(const uint8_t* nal, size_t length);

}  // namespace quivan::phone
