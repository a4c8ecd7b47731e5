/*
 * Checks the UTF-8 and UTF-16 conversions against literal bytes and code units: characters of one
 * to four bytes, ill-formed input and an odd byte count.
 */
#include "base/utf16.h"

#include <gtest/gtest.h>

namespace quivan {
namespace {

TEST(Utf16, RoundTripsTextOfEveryLength) {
    for (std::string text :
         {"", "PC1", "caf\xC3\xA9", "\xE4\xB8\xAD\xE6\x96\x87", "\xF0\x9F\x98\x80 smile"}) {
        EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
    }
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), std::u16string(u"\xD83D\xDE00"));
}

TEST(Utf16, IllFormedBytesBecomeReplacementCharacters) {
    EXPECT_EQ(Utf8ToUtf16("a\xFF"
                          "b"),
              std::u16string(u"a\uFFFDb"));
    // A lead byte with nothing after it gives one U+FFFD, not an empty string.
    EXPECT_EQ(Utf8ToUtf16("\xC3"), std::u16string(u"\uFFFD"));
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), std::u16string(u"\uFFFD\uFFFD"));  // overlong
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

TEST(Utf16, LittleEndianBytes) {
    // Low byte first: 0x2D, 0x4E is U+4E2D.
    const unsigned char bytes[] = {'P', 0, 'C', 0, 0x2D, 0x4E, 'x'};
    EXPECT_EQ(Utf16LeBytesToString(bytes, sizeof bytes), std::u16string(u"PC\u4E2D"));
}

}  // namespace
}  // namespace quivan
