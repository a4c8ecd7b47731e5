/*
 * Checks the byte layouts that WriteTitlesBuffer and WriteDetailBuffer produce, and the arithmetic
 * of FitPictureSize and HundredthMillimetresToPoints. The writer tests hand a GuardedBuffer to a
 * writer, check the returned byte count first and then compare the bytes with an expectation put
 * together by Concat and Utf16Le. Count and length fields are spelled out as literal bytes, so a
 * change of byte order or field width shows up here. Many capacities sit exactly on an edge or one
 * byte below it, where an entry just fits or just fails to.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "slidelink/detail_buffer.h"
#include "slidelink/picture_size.h"
#include "slidelink/titles_buffer.h"

namespace quivan::slidelink {
namespace {

// A fill value other than zero tells "nothing written" from a written zero, which is what the
// first byte of a detail buffer holds for a small screen width.
constexpr uint8_t kUntouched = 0xA5;

// A buffer with guard bytes behind the capacity handed to the writer.
struct GuardedBuffer {
    // Both initialisers read the parameter, not the member. Capacity 1 gives 17 bytes, with the
    // guard at indexes 1 to 16.
    explicit GuardedBuffer(int capacity) : capacity(capacity), bytes(capacity + 16, kUntouched) {}
    bool GuardIntact() const {
        for (size_t i = capacity; i < bytes.size(); ++i) {
            if (bytes[i] != kUntouched)
                return false;
        }
        return true;
    }
    // The count must lie between 0 and the size of bytes. The tests therefore ASSERT the writer's
    // result before calling this: a returned -1 would otherwise form an invalid range.
    std::vector<uint8_t> Written(int count) const {
        return std::vector<uint8_t>(bytes.begin(), bytes.begin() + count);
    }
    int capacity;
    std::vector<uint8_t> bytes;
};

// Low byte first: U+4E2D becomes 2D 4E. A character outside the 16-bit range is two units here and
// so gives four bytes.
std::vector<uint8_t> Utf16Le(std::u16string_view text) {
    std::vector<uint8_t> out;
    for (char16_t c : text) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST(TitlesBuffer, TwoNamesGiveCountThenLengthPrefixedUtf16) {
    GuardedBuffer buffer(102400);
    // 29 is the count byte, then 4 + 12 bytes for "a.pptx" and 4 + 8 for "Deck". The length fields
    // count bytes, not characters, and are big-endian, while the text behind them is
    // little-endian.
    ASSERT_EQ(WriteTitlesBuffer({u"a.pptx", u"Deck"}, buffer.bytes.data(), buffer.capacity), 29);
    EXPECT_EQ(buffer.Written(29), Concat({{0x02, 0x00, 0x00, 0x00, 0x0C},
                                          Utf16Le(u"a.pptx"),
                                          {0x00, 0x00, 0x00, 0x08},
                                          Utf16Le(u"Deck")}));
}

TEST(TitlesBuffer, NoDecksIsOneZeroByte) {
    GuardedBuffer buffer(1);
    ASSERT_EQ(WriteTitlesBuffer({}, buffer.bytes.data(), buffer.capacity), 1);
    EXPECT_EQ(buffer.bytes[0], 0);
    EXPECT_TRUE(buffer.GuardIntact());
    // With no capacity even the count byte has no room, so an empty list fails instead of
    // returning 0.
    EXPECT_EQ(WriteTitlesBuffer({}, buffer.bytes.data(), 0), -1);
}

TEST(TitlesBuffer, NameEndsAtItsFirstZeroCharacter) {
    GuardedBuffer buffer(64);
    // The explicit length of 5 is needed: built from the literal alone, the string would already
    // end at the embedded zero and the writer's own cut would go untested.
    const std::u16string name(u"ab\0cd", 5);
    ASSERT_EQ(WriteTitlesBuffer({name}, buffer.bytes.data(), buffer.capacity), 1 + 4 + 4);
    EXPECT_EQ(buffer.Written(9), Concat({{1, 0, 0, 0, 4}, Utf16Le(u"ab")}));
}

TEST(TitlesBuffer, EntriesThatDoNotFitAreLeftOutAndNotCounted) {
    // "Deck" needs 4 + 8 bytes after the 17 of the first entry and its count byte.
    struct Case {
        int capacity;
        int written;
        int count;
    };
    // Capacity 28 is one byte short of both entries, so "Deck" is dropped whole. At 16 the first
    // entry misses by one byte; "Deck" alone would fit in 1 + 12 = 13 bytes, yet the count is 0,
    // so the writer has to stop at the first entry that does not fit and not skip ahead.
    for (const Case& c :
         {Case{29, 29, 2}, Case{28, 17, 1}, Case{17, 17, 1}, Case{16, 1, 0}, Case{1, 1, 0}}) {
        GuardedBuffer buffer(c.capacity);
        EXPECT_EQ(WriteTitlesBuffer({u"a.pptx", u"Deck"}, buffer.bytes.data(), c.capacity),
                  c.written)
            << "capacity " << c.capacity;
        EXPECT_EQ(buffer.bytes[0], c.count) << "capacity " << c.capacity;
        EXPECT_TRUE(buffer.GuardIntact()) << "capacity " << c.capacity;
    }
}

TEST(TitlesBuffer, CountByteNeverWrapsPast255) {
    const std::vector<std::u16string> names(300, u"x");
    GuardedBuffer buffer(4096);
    // All 300 names would need 1 + 300 * 6 = 1801 bytes and fit in 4096, so the count byte is the
    // limit being tested. A wrapped count would read 300 - 256 = 44.
    ASSERT_EQ(WriteTitlesBuffer(names, buffer.bytes.data(), buffer.capacity), 1 + 255 * 6);
    EXPECT_EQ(buffer.bytes[0], 255);
}

TEST(DetailBuffer, ScreenSizeSlideCountThenEveryNotesText) {
    GuardedBuffer buffer(102400);
    const int written =
        WriteDetailBuffer(1920, 1080, {u"Hi", u"", u"\u4E2D"}, buffer.bytes.data(), 102400);
    ASSERT_EQ(written, 12 + 4 + 4 + 4 + 4 + 2);
    // 1920 is 0x0780 and 1080 is 0x0438. The slide without notes still has its zero length field,
    // so the n-th entry belongs to the n-th slide.
    EXPECT_EQ(buffer.Written(written), Concat({{0, 0, 0x07, 0x80, 0, 0, 0x04, 0x38, 0, 0, 0, 3},
                                               {0, 0, 0, 4},
                                               Utf16Le(u"Hi"),
                                               {0, 0, 0, 0},
                                               {0, 0, 0, 2},
                                               Utf16Le(u"\u4E2D")}));
}

TEST(DetailBuffer, ZeroSlidesIsTwelveBytes) {
    GuardedBuffer buffer(12);
    EXPECT_EQ(WriteDetailBuffer(800, 600, {}, buffer.bytes.data(), 12), 12);
    // Byte 11 is the low byte of the slide count; it would still hold the fill value if the count
    // had not been written.
    EXPECT_EQ(buffer.bytes[11], 0);
    EXPECT_TRUE(buffer.GuardIntact());
}

TEST(DetailBuffer, TextsAreCutSoThatEverySlideKeepsItsEntry) {
    // 12 + 4 + 4 = 20 fixed bytes; 6 more leave room for 3 characters of the first text.
    GuardedBuffer buffer(26);
    ASSERT_EQ(WriteDetailBuffer(1, 1, {u"abcdef", u"xyz"}, buffer.bytes.data(), 26), 26);
    // The first text takes all the spare room, and the second keeps just its length field with a
    // length of 0. Room goes to slides in order and is not shared out evenly.
    EXPECT_EQ(
        buffer.Written(26),
        Concat(
            {{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2}, {0, 0, 0, 6}, Utf16Le(u"abc"), {0, 0, 0, 0}}));
    EXPECT_TRUE(buffer.GuardIntact());
}

TEST(DetailBuffer, CutNeverSplitsASurrogatePair) {
    // Room for 2 units after the fixed 16 bytes: "a" and the high half would fit, so only "a".
    GuardedBuffer buffer(20);
    const int written =
        WriteDetailBuffer(1, 1, {u"a\U0001F600b"}, buffer.bytes.data(), buffer.capacity);
    // The text is the units 0061 D83D DE00 0062. Two units would end on D83D, so one is given up:
    // 12 + 4 + 2 = 18, and two bytes of the capacity stay unused.
    ASSERT_EQ(written, 18);
    EXPECT_EQ(buffer.Written(18),
              Concat({{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2}, Utf16Le(u"a")}));
    EXPECT_TRUE(buffer.GuardIntact());
}

TEST(DetailBuffer, FixedPartThatDoesNotFitFailsWithoutWriting) {
    // Two slides need 12 + 2 * 4 = 20 bytes, so 19 is one short, as 11 is for no slides. The
    // untouched first byte shows that the check comes before the first write.
    GuardedBuffer buffer(19);
    EXPECT_EQ(WriteDetailBuffer(1, 1, {u"", u""}, buffer.bytes.data(), 19), -1);
    EXPECT_EQ(buffer.bytes[0], kUntouched);
    EXPECT_EQ(WriteDetailBuffer(1, 1, {}, buffer.bytes.data(), 11), -1);
}

TEST(PictureSize, CappedAtSlideWidthAndKeepsTheSlideAspect) {
    struct Case {
        int width, height;
        float slide_width, slide_height;
        int expected_width, expected_height;
    };
    // Where there is a slide size, the height comes from the slide's aspect and not from the
    // height asked for: 640 on a 960 by 540 slide gives 640 * 540 / 960 = 360, not 480. Fractions
    // are dropped: a width of 793.7 becomes 793, and 793 * 595.3 / 793.7 is about 594.8, which
    // becomes 594.
    for (const Case& c : {
             Case{1024, 768, 720, 540, 720, 540},  // wider than the slide
             Case{480, 360, 720, 540, 480, 360},
             Case{640, 480, 960, 540, 640, 360},  // height follows the 16:9 slide
             Case{800, 600, 793.7f, 595.3f, 793, 594},
             Case{640, 480, 0, 0, 640, 480},  // no slide size: as asked
         }) {
        const PictureSize size = FitPictureSize(c.width, c.height, c.slide_width, c.slide_height);
        EXPECT_EQ(size.width, c.expected_width) << c.width << " on " << c.slide_width;
        EXPECT_EQ(size.height, c.expected_height) << c.width << " on " << c.slide_width;
    }
    // 25400 hundredths of a millimetre are 254 mm, or 10 inches of 72 points each.
    EXPECT_FLOAT_EQ(HundredthMillimetresToPoints(25400), 720.0f);
    EXPECT_FLOAT_EQ(HundredthMillimetresToPoints(19050), 540.0f);
}

}  // namespace
}  // namespace quivan::slidelink
