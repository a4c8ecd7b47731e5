/*
 * Reads the typing, keyboard and paste commands out of a received packet and builds the paste
 * packets. The readers work on the packet's fixed buffer; the typed characters and the paste text
 * are views into it, valid as long as the packet lives, while the keyboard report is a copy. Only
 * the typed characters are limited by the length that arrived.
 */
#include "protocol/back_channel.h"

#include <algorithm>

#include "base/byte_order.h"

namespace quivan {

namespace {
constexpr size_t kAnnouncedOffset = 1;  // the count of 8, the total of 7
constexpr size_t kCharactersOffset = 5;
constexpr size_t kReportOffset = 1;
constexpr size_t kPasteTextOffset = CommandPacket::kSize - kPasteChunkBytes;  // 7
}  // namespace

std::span<const uint8_t> TypedCharacters(const CommandPacket& packet) {
    const uint32_t announced = ReadBE32(packet.bytes.data() + kAnnouncedOffset);
    const int length = std::min(packet.length, CommandPacket::kSize);
    // The subtraction is signed, so a packet shorter than 5 bytes gives 0 and not a huge count.
    // With length 7 and an announced count of 3, 2 characters are present and 2 are returned.
    const int present = std::max(0, length - static_cast<int>(kCharactersOffset));
    const size_t count = std::min<uint32_t>(announced, static_cast<uint32_t>(present));
    return std::span<const uint8_t>(packet.bytes.data() + kCharactersOffset, count);
}

std::array<uint8_t, kBackKeyboardReportSize> BackChannelKeyboardReport(
    const CommandPacket& packet) {
    std::array<uint8_t, kBackKeyboardReportSize> report;
    std::copy_n(packet.bytes.begin() + kReportOffset, report.size(), report.begin());
    return report;
}

PasteChunkView ParsePasteChunk(const CommandPacket& packet) {
    return {ReadBE32(packet.bytes.data() + kAnnouncedOffset),
            packet.bytes.data() + kPasteTextOffset};
}

std::vector<std::vector<uint8_t>> SerializePasteChunks(std::u16string_view text) {
    std::vector<uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    // The announced total is two more than the text bytes: "Hi" has 4 and announces 6.
    const uint32_t total = static_cast<uint32_t>(bytes.size() + 2);
    std::vector<std::vector<uint8_t>> chunks;
    size_t at = 0;
    // The body runs once before the test, so an empty text still yields one chunk, with total 2
    // and no text bytes.
    do {
        // The chunk size 1017 is odd, so a unit can be split across two chunks; a receiver has to
        // join the bytes before reading units.
        const size_t count = std::min(kPasteChunkBytes, bytes.size() - at);
        // Starts as seven zero bytes; code and total fill the first five, and bytes 5 and 6 stay
        // zero.
        std::vector<uint8_t> chunk(kPasteTextOffset, 0);
        chunk[0] = kBackPasteText;
        WriteBE32(chunk.data() + kAnnouncedOffset, total);
        chunk.insert(chunk.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
        chunks.push_back(std::move(chunk));
        at += count;
    } while (at < bytes.size());
    return chunks;
}

}  // namespace quivan
