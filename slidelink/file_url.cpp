/*
 * Turns local paths into file URLs and takes file names back out of URLs. Both directions treat
 * escapes as single UTF-8 bytes, so one character may span several of them.
 */
#include "slidelink/file_url.h"

#include "base/utf16.h"

namespace quivan::slidelink {

namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

}  // namespace

std::string FileUrlFromPath(const std::filesystem::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // A relative path is resolved against the working directory, and ".." is removed by text
    // alone, without following links.
    const std::string bytes = std::filesystem::absolute(path).lexically_normal().string();
    std::string url = "file://";
    // The byte must be unsigned: as a negative char, 0xC3 would give a negative index into kHex
    // instead of "%C3".
    for (unsigned char c : bytes) {
        if (IsUnreserved(c) || c == '/') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 0xF];
        }
    }
    return url;
}

std::u16string FileNameFromUrl(std::u16string_view url) {
    const size_t end = url.find_first_of(u"?#");
    // Cut before the search for the last slash, since a query or fragment may contain slashes of
    // its own.
    url = url.substr(0, end);
    const size_t slash = url.rfind(u'/');
    const std::u16string_view segment = slash == url.npos ? url : url.substr(slash + 1);
    std::string bytes;
    std::u16string plain;  // unescaped characters, converted as a run to keep surrogate pairs
    for (size_t i = 0; i < segment.size(); ++i) {
        const char16_t c = segment[i];
        if (c == u'%' && i + 2 < segment.size() && HexValue(segment[i + 1]) >= 0 &&
            HexValue(segment[i + 2]) >= 0) {
            // The pending characters go in first to keep the order.
            bytes += Utf16ToUtf8(plain);
            plain.clear();
            bytes += static_cast<char>(HexValue(segment[i + 1]) << 4 | HexValue(segment[i + 2]));
            i += 2;
        } else {
            plain += c;
        }
    }
    bytes += Utf16ToUtf8(plain);
    return Utf8ToUtf16(bytes);
}

}  // namespace quivan::slidelink
