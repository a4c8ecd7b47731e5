/*
 * Translates presentation commands and the fixed parts of their replies to and from bytes. The
 * request parser first copies the packet into a zero-filled array, so short input needs no check
 * per field, and the request serializer mirrors it through the same offsets. The reply helpers
 * work directly on the caller's memory and take no length, so the caller must provide enough
 * bytes.
 */
#include "protocol/presentation.h"

#include <algorithm>
#include <array>

#include "base/byte_order.h"

namespace quivan {

namespace {
// Every command's fields sit in its first 9 bytes.
constexpr size_t kFieldBytes = 16;
// Command 1 has a 4-byte deck, which puts its slide at byte 5; commands 4 and 5 have a one-byte
// deck and their slide at byte 2.
constexpr size_t kPictureDeckOffset = 1;
constexpr size_t kPictureSlideOffset = 5;
constexpr size_t kDeckOffset = 1;
constexpr size_t kDetailDeckOffset = 2;  // byte 1 is not read
constexpr size_t kSlideOffset = 2;
constexpr size_t kScreenWidthOffset = 0;
constexpr size_t kScreenHeightOffset = 4;
constexpr size_t kSlidesOffset = 8;
}  // namespace

PresentationRequest ParsePresentationRequest(const uint8_t* packet, int length) {
    std::array<uint8_t, kFieldBytes> fields{};
    // Null, or a length of zero or less, leaves the fields zero, which parses as command 0,
    // kListDecks.
    if (packet != nullptr && length > 0)
        std::copy_n(packet, std::min<size_t>(fields.size(), static_cast<size_t>(length)),
                    fields.begin());
    PresentationRequest request;
    request.command = fields[0];
    switch (request.command) {
        case kSlidePicture:
            request.deck = ReadBE32(fields.data() + kPictureDeckOffset);
            request.slide = ReadBE32(fields.data() + kPictureSlideOffset);
            break;
        case kSelectFirstSlide:
            request.deck = fields[kDeckOffset];
            break;
        case kDeckDetail:
            request.deck = fields[kDetailDeckOffset];
            break;
        case kSelectSlide:
        case kShowSlide:
            request.deck = fields[kDeckOffset];
            request.slide = ReadBE32(fields.data() + kSlideOffset);
            break;
        default:
            break;
    }
    return request;
}

std::vector<uint8_t> SerializePresentationRequest(const PresentationRequest& request) {
    std::vector<uint8_t> packet = {request.command};
    switch (request.command) {
        case kSlidePicture:
            // Growing the vector keeps the code in byte 0 and makes 5 + 4 = 9 bytes. data() is
            // taken afterwards, since resize may move the storage.
            packet.resize(kPictureSlideOffset + 4, 0);
            WriteBE32(packet.data() + kPictureDeckOffset, request.deck);
            WriteBE32(packet.data() + kPictureSlideOffset, request.slide);
            break;
        case kSelectFirstSlide:
            // One byte carries the deck here, so only its low 8 bits survive: 256 would go out as
            // 0.
            packet.push_back(static_cast<uint8_t>(request.deck));
            break;
        case kDeckDetail:
            packet.resize(kDetailDeckOffset + 1, 0);
            packet[kDetailDeckOffset] = static_cast<uint8_t>(request.deck);
            break;
        case kSelectSlide:
        case kShowSlide:
            packet.resize(kSlideOffset + 4, 0);
            packet[kDeckOffset] = static_cast<uint8_t>(request.deck);
            WriteBE32(packet.data() + kSlideOffset, request.slide);
            break;
        // The code alone is the packet; commands 8 and 9 also end here, without their payload.
        default:
            break;
    }
    return packet;
}

void SerializePictureSize(uint32_t size, uint8_t* bytes) {
    WriteBE32(bytes, size);
}

uint32_t ParsePictureSize(const uint8_t* bytes) {
    return ReadBE32(bytes);
}

void SerializeDetailHead(const DetailHead& head, uint8_t* bytes) {
    WriteBE32(bytes + kScreenWidthOffset, head.screen_width);
    WriteBE32(bytes + kScreenHeightOffset, head.screen_height);
    WriteBE32(bytes + kSlidesOffset, head.slides);
}

DetailHead ParseDetailHead(const uint8_t* bytes) {
    // The values must stand in the order of DetailHead's members.
    return {ReadBE32(bytes + kScreenWidthOffset), ReadBE32(bytes + kScreenHeightOffset),
            ReadBE32(bytes + kSlidesOffset)};
}

void SerializeTextEntryLength(uint32_t length, uint8_t* bytes) {
    WriteBE32(bytes, length);
}

uint32_t ParseTextEntryLength(const uint8_t* bytes) {
    return ReadBE32(bytes);
}

}  // namespace quivan
