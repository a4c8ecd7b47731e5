/*
 * Rewrites a comma-separated version for display in one pass, building the result aside so that a
 * refusal leaves the caller's text alone.
 */
#include "host/shell/version_text.h"

namespace quivan {

bool FormatVersionText(std::u16string_view stored, std::u16string& text) {
    // Only the third comma makes the text longer, by 6 characters; the seventh is the terminator.
    // A stored length of 56 gives at most 62 characters.
    if (stored.size() + 7 >= kVersionTextCapacity)
        return false;
    std::u16string formatted;
    int commas = 0;
    for (char16_t c : stored) {
        if (c != u',') {
            formatted += c;
            continue;
        }
        ++commas;
        if (commas <= 2) {
            formatted += u'.';
        } else if (commas == 3) {
            formatted += u" Build ";
        } else {
            formatted += c;
        }
    }
    text = std::move(formatted);
    return true;
}

bool FormatVersionText(std::u16string& text) {
    return FormatVersionText(kStoredVersion, text);
}

}  // namespace quivan
