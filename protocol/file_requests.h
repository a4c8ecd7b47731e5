// The file browser's requests on the back channel (codes in protocol/back_channel.h); paths
// are UTF-16LE and zero-terminated, and a path whose terminator is not within the units read
// is no path at all:
//   0 list     bytes 1-4 not read; bytes 5-6 one non-zero unit, not part of the path; the path
//              from byte 7 ("\" lists the drives)
//   1 fetch    bytes 1-2 not read; the file's full path from byte 3
//   2 delete   bytes 1-2 not read; the path from byte 3, at most 260 units
//   5 rename   bytes 1-2 not read; the source from byte 3 (at most 260 units), after its
//              terminator one non-zero unit, then the target (at most 260 units)
// Delete and rename answer one status byte, list and fetch their own replies
// (protocol/listing_record.h, protocol/fetch_size.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/command_packet.h"

namespace quivan {

// Status bytes of delete and rename.
inline constexpr uint8_t kFileOperationDone = 3;
inline constexpr uint8_t kFileOperationFailed = 4;

// The longest path that delete and rename take, without its terminator; a longer one is
// refused, never cut.
inline constexpr size_t kMaxOperationPathUnits = 260;

struct ListPath {
    // n: the units from byte 5 up to the terminator (the placeholder unit and the path), at
    // most 509; 0 when there is no terminator within them, or the placeholder is zero.
    size_t counted_units = 0;
    std::u16string path;  // when counted_units > 0
};
ListPath ParseListRequest(const CommandPacket& packet);

// The path, or nothing when it is empty or has no terminator within the packet.
std::optional<std::u16string> ParseFetchRequest(const CommandPacket& packet);
// The path, or nothing when it is empty or longer than kMaxOperationPathUnits.
std::optional<std::u16string> ParseDeleteRequest(const CommandPacket& packet);

struct RenamePaths {
    std::u16string from;
    std::u16string to;
};
// Nothing when either path is empty or too long, or the unit between them is zero.
std::optional<RenamePaths> ParseRenameRequest(const CommandPacket& packet);

// The requests as a phone sends them (cut to a packet's 1024 bytes).
std::vector<uint8_t> SerializeListRequest(std::u16string_view path);
std::vector<uint8_t> SerializeFetchRequest(std::u16string_view path);
std::vector<uint8_t> SerializeDeleteRequest(std::u16string_view path);
std::vector<uint8_t> SerializeRenameRequest(std::u16string_view from, std::u16string_view to);

}  // namespace quivan
