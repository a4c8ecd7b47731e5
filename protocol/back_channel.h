// The back channel: the phone's commands on a feature connection (or, for a channel over the
// main link, on the main link), one command a packet of at most 1024 bytes, byte 0 the code.
//   0 list, 1 fetch, 2 delete, 5 rename   the file browser (protocol/file_requests.h)
//   6                                     close: the channel ends
//   7                                     paste text: bytes 1-4 the total length L
//                                         (big-endian), text from byte 7 (UTF-16LE, chunked)
//   8                                     type characters: bytes 1-4 the count n
//                                         (big-endian), n characters from byte 5, one a byte
//   9                                     a keyboard report: bytes 1-8
//   10                                    touch (protocol/touch.h)
// Every other code is ignored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "protocol/command_packet.h"

namespace quivan {

enum BackChannelCommand : uint8_t {
    kBackList = 0,
    kBackFetch = 1,
    kBackDelete = 2,
    kBackRename = 5,
    kBackClose = 6,
    kBackPasteText = 7,
    kBackTypeCharacters = 8,
    kBackKeyboardReport = 9,
    kBackTouch = 10,
};

// Command 8: the characters that arrived, no more than the count announces.
std::span<const uint8_t> TypedCharacters(const CommandPacket& packet);

// Command 9: the 8-byte keyboard report (as the main link's keyboard command carries it).
inline constexpr size_t kBackKeyboardReportSize = 8;
std::array<uint8_t, kBackKeyboardReportSize> BackChannelKeyboardReport(const CommandPacket& packet);

// Command 7: one chunk of a text to paste. Every chunk announces the same total L (the text's
// byte count + 2) and carries up to 1017 text bytes from byte 7.
inline constexpr size_t kPasteChunkBytes = CommandPacket::kSize - 7;  // 1017
struct PasteChunkView {
    uint32_t total = 0;             // L
    const uint8_t* text = nullptr;  // kPasteChunkBytes bytes (zero past what arrived)
};
PasteChunkView ParsePasteChunk(const CommandPacket& packet);
// The chunks of a text, each with the total announced (at least one, for an empty text).
std::vector<std::vector<uint8_t>> SerializePasteChunks(std::u16string_view text);

}  // namespace quivan
