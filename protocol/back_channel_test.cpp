/*
 * Checks the back channel's typing, keyboard and paste packets against bytes written out by hand.
 * The typing tests set the announced count against the bytes that arrived, and the paste tests
 * follow a text through splitting and, for a short one, parsing.
 */
#include "protocol/back_channel.h"

#include <gtest/gtest.h>

#include "protocol/wire_test_support.h"

namespace quivan {
namespace {

TEST(TypedCharacters, FieldByFieldAndOnlyWhatArrived) {
    const std::vector<uint8_t> packet = Spell({
        {8},           // command: type characters
        Be32(3),       // count
        Bytes("abc"),  // the characters, one a byte
    });
    // Kept in a named variable because the returned span points into the packet; a temporary would
    // be gone before the characters are compared.
    const CommandPacket whole = PacketOf(packet);
    auto typed = TypedCharacters(whole);
    EXPECT_EQ(std::string(typed.begin(), typed.end()), "abc");
    // A count beyond the bytes that arrived types only those.
    CommandPacket cut = PacketOf(packet);
    // Five bytes of header and two characters: the count still says 3, but "c" has not arrived.
    cut.length = 7;
    typed = TypedCharacters(cut);
    EXPECT_EQ(std::string(typed.begin(), typed.end()), "ab");
    // A count below them types that many.
    const CommandPacket fewer = PacketOf(Spell({{8}, Be32(1), Bytes("xyz")}));
    typed = TypedCharacters(fewer);
    EXPECT_EQ(std::string(typed.begin(), typed.end()), "x");
}

// The 0xEE after the report would show up if the copy started a byte late or ran too long.
TEST(BackChannelKeyboardReport, IsBytesOneToEight) {
    const auto report =
        BackChannelKeyboardReport(PacketOf({9,                                   // command
                                            0x02, 0, 0x04, 0x05, 0, 0, 0, 0x2C,  // the report
                                            0xEE}));                             // past it
    EXPECT_EQ(std::vector<uint8_t>(report.begin(), report.end()),
              (std::vector<uint8_t>{0x02, 0, 0x04, 0x05, 0, 0, 0, 0x2C}));
}

TEST(PasteChunks, FieldByField) {
    const std::vector<std::vector<uint8_t>> chunks = SerializePasteChunks(u"Hi");
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0], Spell({
                             {7},           // command: paste text
                             Be32(6),       // total: 4 text bytes + 2
                             Zeros(2),      // not read
                             Units(u"Hi"),  // the text, UTF-16LE
                         }));
    const CommandPacket packet = PacketOf(chunks[0]);
    const PasteChunkView parsed = ParsePasteChunk(packet);
    EXPECT_EQ(parsed.total, 6u);
    // Each unit takes two bytes, low byte first, so the second letter is at index 2 and index 1
    // holds the zero high byte of the first.
    EXPECT_EQ(parsed.text[0], 'H');
    EXPECT_EQ(parsed.text[2], 'i');
}

TEST(PasteChunks, ALongTextGoesInChunksOf1017BytesEachWithTheTotal) {
    // 3000 bytes: 1017, 1017 and 966.
    const std::vector<std::vector<uint8_t>> chunks =
        SerializePasteChunks(std::u16string(1500, u'z'));
    ASSERT_EQ(chunks.size(), 3u);
    for (const auto& chunk : chunks) {
        // The total is 3000 text bytes plus 2, repeated in each chunk and not reduced by what was
        // sent before.
        EXPECT_EQ(std::vector<uint8_t>(chunk.begin(), chunk.begin() + 5), Spell({{7}, Be32(3002)}));
    }
    EXPECT_EQ(chunks[0].size(), 7u + 1017);
    EXPECT_EQ(chunks[1].size(), 7u + 1017);
    EXPECT_EQ(chunks[2].size(), 7u + 966);
    // The first 1017 bytes hold units 0 to 507 and the low byte of unit 508. Its high byte, 0 for
    // 'z', therefore opens the next chunk at byte 7, right after the header.
    EXPECT_EQ(chunks[1][7], 0) << "the second chunk starts with the high byte of unit 508";
    EXPECT_EQ(SerializePasteChunks(u"").size(), 1u);
}

}  // namespace
}  // namespace quivan
