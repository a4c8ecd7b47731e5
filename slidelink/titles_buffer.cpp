/*
 * Packs deck names into a caller's buffer as a count byte followed by length-prefixed UTF-16 text,
 * stopping at the first name that does not fit.
 */
#include "slidelink/titles_buffer.h"

#include "base/byte_order.h"
#include "protocol/presentation.h"
#include "slidelink/result_codes.h"

namespace quivan::slidelink {

int WriteTitlesBuffer(const std::vector<std::u16string>& names, uint8_t* out, int capacity) {
    if (out == nullptr || capacity < 1)
        return kSlideMissing;
    const auto room = static_cast<size_t>(capacity);
    size_t position = kTitlesCountBytes;
    size_t written = 0;
    for (const auto& name : names) {
        if (written == kTitlesMostEntries)
            break;
        // Without a zero character find gives npos, and substr then keeps the whole name.
        const size_t characters = std::u16string_view(name).substr(0, name.find(u'\0')).size();
        const size_t bytes = 2 * characters;
        // position never passes room, so the subtraction cannot wrap. Stopping, not skipping to a
        // shorter name, keeps each entry's place equal to its deck index.
        if (bytes > UINT32_MAX || kTextEntryLengthBytes + bytes > room - position)
            break;
        SerializeTextEntryLength(static_cast<uint32_t>(bytes), out + position);
        position += kTextEntryLengthBytes;
        for (size_t i = 0; i < characters; ++i) {
            WriteLE16(out + position, static_cast<uint16_t>(name[i]));
            position += 2;
        }
        ++written;
    }
    // Written last, when the number of whole entries is known.
    out[0] = static_cast<uint8_t>(written);
    return static_cast<int>(position);
}

}  // namespace quivan::slidelink
