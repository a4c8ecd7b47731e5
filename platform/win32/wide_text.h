// UTF-16 text of the ports (char16_t) as the W functions of the Win32 API take it (wchar_t,
// the same 16-bit code units on Windows), and back.
#pragma once

#include <string>
#include <string_view>

namespace quivan {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16");

inline std::wstring ToWide(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}

inline std::u16string FromWide(std::wstring_view text) {
    return std::u16string(text.begin(), text.end());
}

}  // namespace quivan
