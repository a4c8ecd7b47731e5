// The titles buffer: the names of the open decks as the phone receives them
// (protocol/presentation.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quivan::slidelink {

// Writes the names into out without passing capacity. A name ends at its first zero
// character. Entries that do not fit whole are left out, and byte 0 counts only the entries
// written, so the buffer always parses. Returns the bytes written (at least 1), or -1 when
// not even the count byte fits.
int WriteTitlesBuffer(const std::vector<std::u16string>& names, uint8_t* out, int capacity);

}  // namespace quivan::slidelink
