/*
 * Cuts text to a fixed buffer, keeping room for the ending zero: capacity 4 takes three
 * characters, and capacity 0 or less writes nothing.
 */
#include "host/connection/network.h"

#include <algorithm>

namespace quivan {

void CopyToTextBuffer(char16_t* buffer, int capacity, const char16_t* text, int length) {
    if (capacity <= 0)
        return;
    int count = std::min(length, capacity - 1);
    std::copy(text, text + count, buffer);
    buffer[count] = u'\0';
}

}  // namespace quivan
