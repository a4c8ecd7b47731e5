// The detail buffer: the host's screen size and every slide's notes
// (protocol/presentation.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quivan::slidelink {

// Writes the buffer into out without passing capacity. Every slide keeps its entry: when the
// texts do not all fit, a text is cut (never inside a surrogate pair) to the room left after
// the length fields of the entries behind it. Returns the bytes written, or -1 when the fixed
// part (12 bytes and 4 per slide) does not fit.
int WriteDetailBuffer(int screen_width, int screen_height, const std::vector<std::u16string>& notes,
                      uint8_t* out, int capacity);

}  // namespace quivan::slidelink
