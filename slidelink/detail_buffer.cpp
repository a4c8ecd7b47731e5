/*
 * Fills the detail buffer in one forward pass: the head, then a length field and UTF-16LE text for
 * each slide. The fixed part is checked against the capacity before the first write, so a failure
 * leaves the buffer as it was.
 */
#include "slidelink/detail_buffer.h"

#include <algorithm>

#include "base/byte_order.h"
#include "protocol/presentation.h"
#include "slidelink/result_codes.h"

namespace quivan::slidelink {

namespace {
bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
}  // namespace

int WriteDetailBuffer(int screen_width, int screen_height, const std::vector<std::u16string>& notes,
                      uint8_t* out, int capacity) {
    if (out == nullptr || capacity < 0)
        return kSlideMissing;
    const auto room = static_cast<size_t>(capacity);
    const size_t fixed = kDetailHeadBytes + kTextEntryLengthBytes * notes.size();
    if (notes.size() > INT32_MAX || fixed > room)
        return kSlideMissing;
    SerializeDetailHead({static_cast<uint32_t>(screen_width), static_cast<uint32_t>(screen_height),
                         static_cast<uint32_t>(notes.size())},
                        out);
    size_t position = kDetailHeadBytes;
    for (size_t slide = 0; slide < notes.size(); ++slide) {
        const std::u16string& text = notes[slide];
        const size_t later_fields = kTextEntryLengthBytes * (notes.size() - slide - 1);
        // This cannot wrap below zero: the fixed part is known to fit, and each text takes at most
        // the room left beside the later length fields. With 26 bytes and two slides, the first
        // gets 26 - 12 - 4 - 4 = 6 bytes, or 3 characters.
        const size_t free_bytes = room - position - kTextEntryLengthBytes - later_fields;
        size_t characters = std::min(text.size(), free_bytes / 2);
        if (characters < text.size() && characters > 0 && IsHighSurrogate(text[characters - 1])) {
            --characters;
        }
        SerializeTextEntryLength(static_cast<uint32_t>(2 * characters), out + position);
        position += kTextEntryLengthBytes;
        for (size_t i = 0; i < characters; ++i) {
            WriteLE16(out + position, static_cast<uint16_t>(text[i]));
            position += 2;
        }
    }
    return static_cast<int>(position);
}

}  // namespace quivan::slidelink
