// The presentation's commands (phone to host, on the feature connection or on the main link)
// and replies. Byte 0 is the command, integers are big-endian, deck indexes are positions in
// the last listing and slide indexes are 0-based:
//   0                         list the open decks        -> the titles buffer
//   1 deck(4) slide(4)        export a slide picture     -> the picture's size (4), then the
//                                                           JPEG file
//   2 deck(1)                 select the deck's first slide in its window
//   3 - deck(1)               the deck's detail          -> the detail buffer
//   4 deck(1) slide(4)        select a slide in the deck's window
//   5 deck(1) slide(4)        show the slide in the deck's slide show
//   6                         end the slide show
//   7                         end (the main-link channel ends on it)
//   8 report(8)               a keyboard report, as the main link's command 3
//   9 pointer(6)              a pointer command, as the main link's command 6
// Every other code is ignored.
//
// Titles buffer: n (1 byte), then n entries. Detail buffer: the screen width (4), height (4)
// and slide count s (4), then s entries. An entry: its byte length L (4), then L bytes of
// UTF-16LE text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quivan {

enum PresentationCommand : uint8_t {
    kListDecks = 0,
    kSlidePicture = 1,
    kSelectFirstSlide = 2,
    kDeckDetail = 3,
    kSelectSlide = 4,
    kShowSlide = 5,
    kEndShow = 6,
    kEndPresentation = 7,
    kPresentationKeyboardReport = 8,
    kPresentationPointerCommand = 9,
};

// The fields of a command; those its code does not carry are 0.
struct PresentationRequest {
    uint8_t command = kListDecks;
    uint32_t deck = 0;   // 1 to 5: 4 bytes for 1, one byte for the others
    uint32_t slide = 0;  // 1, 4, 5: the phone's 0-based index
};
// packet: the command as received (bytes past length read as zero).
PresentationRequest ParsePresentationRequest(const uint8_t* packet, int length);
// The command with the fields of its code (commands 0, 1 to 7); a keyboard report or pointer
// command is the main link's payload after its code.
std::vector<uint8_t> SerializePresentationRequest(const PresentationRequest& request);

// The picture reply's size in front of the file.
inline constexpr size_t kPictureSizeBytes = 4;
void SerializePictureSize(uint32_t size, uint8_t* bytes);
uint32_t ParsePictureSize(const uint8_t* bytes);

// The titles and detail buffers.
inline constexpr size_t kTitlesCountBytes = 1;
inline constexpr size_t kTitlesMostEntries = 255;
inline constexpr size_t kDetailHeadBytes = 12;
inline constexpr size_t kTextEntryLengthBytes = 4;
struct DetailHead {
    uint32_t screen_width = 0;
    uint32_t screen_height = 0;
    uint32_t slides = 0;
};
void SerializeDetailHead(const DetailHead& head, uint8_t* bytes);
DetailHead ParseDetailHead(const uint8_t* bytes);
void SerializeTextEntryLength(uint32_t length, uint8_t* bytes);
uint32_t ParseTextEntryLength(const uint8_t* bytes);

}  // namespace quivan
