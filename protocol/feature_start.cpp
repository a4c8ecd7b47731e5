/*
 * Translates between a feature's start packet and FeatureStart, in both directions. The command
 * byte selects which fields exist and where they lie, so the two switches must stay in step: a
 * field added to one needs the same offset in the other.
 */
#include "protocol/feature_start.h"

#include "base/byte_order.h"

namespace quivan {

namespace {
constexpr size_t kLinkOffset = 1;
constexpr size_t kCodecOffset = 2;
constexpr size_t kScreenWidthOffset = 3;
constexpr size_t kScreenHeightOffset = 7;
constexpr size_t kScreenRateOffset = 11;
// Presentation has no codec byte, so its sizes start one byte earlier than the screen stream's.
constexpr size_t kPresentationWidthOffset = 2;
constexpr size_t kPresentationHeightOffset = 6;
}  // namespace

// The packet's length is not looked at. The buffer is always 1024 bytes and zero past what
// arrived, so a short packet gives zeros for the fields it lacks. Values are passed on unchecked,
// including a zero codec or size.
FeatureStart ParseFeatureStart(const CommandPacket& packet) {
    const uint8_t* bytes = packet.bytes.data();
    FeatureStart start;
    start.command = packet.Code();
    start.link_kind = bytes[kLinkOffset];
    switch (start.command) {
        case kCmdScreenStream:
            start.codec = bytes[kCodecOffset];
            start.width = ReadBE32(bytes + kScreenWidthOffset);
            start.height = ReadBE32(bytes + kScreenHeightOffset);
            start.rate = ReadBE32(bytes + kScreenRateOffset);
            break;
        case kCmdVideoFromPhone:
            start.codec = bytes[kCodecOffset];
            break;
        case kCmdPresentation:
            start.width = ReadBE32(bytes + kPresentationWidthOffset);
            start.height = ReadBE32(bytes + kPresentationHeightOffset);
            break;
        // The file browser ends up here: its other fields stay 0 even if the packet has bytes in
        // their places.
        default:
            break;
    }
    return start;
}

std::vector<uint8_t> SerializeFeatureStart(const FeatureStart& start) {
    std::vector<uint8_t> packet(kFeatureStartSize, 0);
    packet[0] = start.command;
    packet[kLinkOffset] = start.link_kind;
    switch (start.command) {
        case kCmdScreenStream:
            packet[kCodecOffset] = start.codec;
            // A width of 853 is 0x355 and fills bytes 3 to 6 with 00 00 03 55. The last field,
            // rate, ends at byte 14, so byte 15 stays zero.
            WriteBE32(packet.data() + kScreenWidthOffset, start.width);
            WriteBE32(packet.data() + kScreenHeightOffset, start.height);
            WriteBE32(packet.data() + kScreenRateOffset, start.rate);
            break;
        case kCmdVideoFromPhone:
            packet[kCodecOffset] = start.codec;
            break;
        case kCmdPresentation:
            WriteBE32(packet.data() + kPresentationWidthOffset, start.width);
            WriteBE32(packet.data() + kPresentationHeightOffset, start.height);
            break;
        default:
            break;
    }
    return packet;
}

}  // namespace quivan
