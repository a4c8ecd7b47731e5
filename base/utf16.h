// Conversions between UTF-8 text and UTF-16 code units. Ill-formed input becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace quivan {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// UTF-16LE bytes (as they travel on the wire and in files) to code units; an odd last byte
// is ignored.
std::u16string Utf16LeBytesToString(const unsigned char* bytes, size_t byte_count);

}  // namespace quivan
