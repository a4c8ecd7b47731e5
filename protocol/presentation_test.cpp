/*
 * Checks presentation requests and reply fields against literal bytes. One table drives both
 * directions: each request is serialized and compared, then the expected bytes are parsed and
 * compared with the request. Short and null packets have their own case, since the table holds
 * whole commands.
 */
#include "protocol/presentation.h"

#include <gtest/gtest.h>

#include "protocol/wire_test_support.h"

namespace quivan {
namespace {

// Builds a request in one expression so that a table row can hold it. A field the command does not
// carry must be passed as 0, or the comparison after parsing would fail.
PresentationRequest Request(uint8_t command, uint32_t deck, uint32_t slide) {
    PresentationRequest request;
    request.command = command;
    request.deck = deck;
    request.slide = slide;
    return request;
}

TEST(PresentationRequest, EachCommandFieldByField) {
    struct Case {
        PresentationRequest request;
        std::vector<uint8_t> bytes;
    };
    // Deck and slide differ in the rows that carry both, so taking one for the other would fail.
    const Case cases[] = {
        {Request(kListDecks, 0, 0), {0}},  // command: list the decks
        {Request(kSlidePicture, 2, 5), Spell({
                                           {1},      // command: a slide's picture
                                           Be32(2),  // deck index
                                           Be32(5),  // slide index
                                       })},
        {Request(kSelectFirstSlide, 3, 0),
         {2,    // command: select the first slide
          3}},  // deck index
        {Request(kDeckDetail, 4, 0),
         {3,    // command: the deck's detail
          0,    // not read
          4}},  // deck index
        {Request(kSelectSlide, 1, 9), Spell({
                                          {4},      // command: select a slide
                                          {1},      // deck index
                                          Be32(9),  // slide index
                                      })},
        {Request(kShowSlide, 1, 0x01020304), Spell({
                                                 {5},               // command: show a slide
                                                 {1},               // deck index
                                                 Be32(0x01020304),  // slide index
                                             })},
        {Request(kEndShow, 0, 0), {6}},          // command: end the show
        {Request(kEndPresentation, 0, 0), {7}},  // command: end
    };
    for (const Case& c : cases) {
        // int{} makes a failure message show the code as a number; a uint8_t would be printed as a
        // character.
        EXPECT_EQ(SerializePresentationRequest(c.request), c.bytes) << int{c.request.command};
        const PresentationRequest parsed =
            ParsePresentationRequest(c.bytes.data(), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(parsed.command, c.request.command);
        EXPECT_EQ(parsed.deck, c.request.deck) << int{c.request.command};
        EXPECT_EQ(parsed.slide, c.request.slide) << int{c.request.command};
    }
}

TEST(PresentationRequest, TheDetailReadsItsDeckFromByteTwoAndShortPacketsReadZeros) {
    // Byte 1 holds 5 to tell the two places apart: a deck read from there would be 5, not the 0 of
    // byte 2.
    const uint8_t detail[] = {3, 5, 0};
    EXPECT_EQ(ParsePresentationRequest(detail, 3).deck, 0u);
    // The packet ends right after the deck in bytes 1 to 4, so the slide at bytes 5 to 8 comes
    // from the zero fill.
    const uint8_t picture[] = {1, 0, 0, 0, 2};
    const PresentationRequest parsed = ParsePresentationRequest(picture, 5);
    EXPECT_EQ(parsed.deck, 2u);
    EXPECT_EQ(parsed.slide, 0u);
    // With no packet the command comes from the zero fill too, and 0 is kListDecks.
    EXPECT_EQ(ParsePresentationRequest(nullptr, 0).command, kListDecks);
}

TEST(PresentationReplies, PictureSizeDetailHeadAndTextLengthAreBigEndian) {
    uint8_t size[kPictureSizeBytes];
    // 25600 is 0x6400, so the bytes are 00 00 64 00; in reverse order they would not match.
    SerializePictureSize(25600, size);
    EXPECT_EQ(std::vector<uint8_t>(size, size + 4), Be32(25600));
    EXPECT_EQ(ParsePictureSize(size), 25600u);

    uint8_t head[kDetailHeadBytes];
    // Three different values, so swapped fields would fail.
    SerializeDetailHead({1152, 864, 3}, head);
    EXPECT_EQ(std::vector<uint8_t>(head, head + kDetailHeadBytes),
              Spell({
                  Be32(1152),  // screen width
                  Be32(864),   // screen height
                  Be32(3),     // slides
              }));
    const DetailHead parsed = ParseDetailHead(head);
    EXPECT_EQ(parsed.screen_width, 1152u);
    EXPECT_EQ(parsed.screen_height, 864u);
    EXPECT_EQ(parsed.slides, 3u);

    uint8_t length[kTextEntryLengthBytes];
    SerializeTextEntryLength(0x0A0B, length);
    EXPECT_EQ(std::vector<uint8_t>(length, length + 4), Be32(0x0A0B));
    EXPECT_EQ(ParseTextEntryLength(length), 0x0A0Bu);
}

}  // namespace
}  // namespace quivan
