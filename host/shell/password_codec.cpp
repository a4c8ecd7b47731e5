/*
 * Converts text between UTF-16 and the multibyte encoding of the C library's current locale, so
 * bytes must be decoded under the locale that encoded them. Encode gives up with nullopt on what
 * it cannot represent, while Decode puts U+FFFD in place of bad bytes and carries on.
 */
#include "host/shell/password_codec.h"

#include <climits>
#include <cwchar>

namespace quivan {

namespace {

void AppendUtf16(std::u16string& out, char32_t code_point) {
    if (code_point >= 0x10000) {
        // U+1F600 leaves 0xF600, which splits into D83D and DE00.
        code_point -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (code_point >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(code_point));
    }
}

}  // namespace

std::optional<std::string> LocalePasswordCodec::Encode(const std::u16string& text) const {
    std::string out;
    std::mbstate_t state{};
    char buffer[MB_LEN_MAX];
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t code_point = text[i];
        if (code_point >= 0xD800 && code_point <= 0xDBFF && i + 1 < text.size() &&
            text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // The reverse of AppendUtf16: D83D DE00 gives 0x1F600.
            code_point = 0x10000 + ((code_point - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code_point >= 0xD800 && code_point <= 0xDFFF) {
            return std::nullopt;  // a lone surrogate
        }
        if (code_point == 0)
            return std::nullopt;  // would end the stored text early
        // A 16-bit wchar_t would cut such a code point down to a different character.
        if constexpr (sizeof(wchar_t) == 2) {
            if (code_point >= 0x10000)
                return std::nullopt;
        }
        const size_t length = std::wcrtomb(buffer, static_cast<wchar_t>(code_point), &state);
        if (length == static_cast<size_t>(-1))
            return std::nullopt;
        out.append(buffer, length);
    }
    return out;
}

std::u16string LocalePasswordCodec::Decode(const std::string& bytes) const {
    std::u16string out;
    std::mbstate_t state{};
    size_t at = 0;
    while (at < bytes.size()) {
        wchar_t character = 0;
        const size_t length =
            std::mbrtowc(&character, bytes.data() + at, bytes.size() - at, &state);
        // A decoded null character ends the text.
        if (length == 0)
            break;
        // Either an invalid sequence (-1) or one cut off by the end of the bytes (-2). The state
        // is unusable afterwards, so it is reset, and skipping one byte guarantees that the loop
        // ends.
        if (length == static_cast<size_t>(-1) || length == static_cast<size_t>(-2)) {
            out.push_back(u'\uFFFD');
            state = std::mbstate_t{};
            ++at;
            continue;
        }
        AppendUtf16(out, static_cast<char32_t>(character));
        at += length;
    }
    return out;
}

}  // namespace quivan
