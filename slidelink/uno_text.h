// Conversions between UNO strings and the library's UTF-16 and UTF-8 strings.
#pragma once

#include <string>
#include <string_view>

#include <rtl/ustring.hxx>

namespace quivan::slidelink {

inline std::u16string ToU16(const rtl::OUString& text) {
    // One element per UTF-16 code unit, so a surrogate pair takes two and the loop can copy by
    // index.
    std::u16string out(static_cast<size_t>(text.getLength()), u'\0');
    for (sal_Int32 i = 0; i < text.getLength(); ++i)
        out[i] = static_cast<char16_t>(text[i]);
    return out;
}

inline std::string ToUtf8(const rtl::OUString& text) {
    return rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8).getStr();
}

inline rtl::OUString FromUtf8(std::string_view text) {
    // The length is passed along because a string_view need not end in a NUL.
    return rtl::OUString(text.data(), static_cast<sal_Int32>(text.size()), RTL_TEXTENCODING_UTF8);
}

}  // namespace quivan::slidelink
