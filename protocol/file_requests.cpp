#include "protocol/file_requests.h"

#include <algorithm>

#include "base/byte_order.h"
#include "protocol/back_channel.h"

namespace quivan {

namespace {

// List: the placeholder unit at byte 5, the path after it from byte 7; its terminator lies
// within the first 509 units from byte 5.
constexpr size_t kListCountOffset = 5;
constexpr size_t kListMaxUnits = 509;
// Fetch, delete and rename: the path from byte 3.
constexpr size_t kPathOffset = 3;
// The unit a phone puts where a unit is not read.
constexpr char16_t kPlaceholder = u'*';

struct Units {
    std::u16string text;
    size_t end = 0;  // byte offset of the terminator
};

// The UTF-16LE text from a byte offset of the packet up to its zero unit, which must lie
// within max_units units and within the packet; nothing when it does not.
std::optional<Units> ReadTerminated(const CommandPacket& packet, size_t offset, size_t max_units) {
    if (offset >= packet.bytes.size())
        return std::nullopt;
    const size_t limit = std::min(max_units, (packet.bytes.size() - offset) / 2);
    Units units;
    for (size_t i = 0; i < limit; ++i) {
        const uint16_t unit = ReadLE16(packet.bytes.data() + offset + 2 * i);
        if (unit == 0) {
            units.end = offset + 2 * i;
            return units;
        }
        units.text += static_cast<char16_t>(unit);
    }
    return std::nullopt;
}

// A path that delete or rename may take: at most kMaxOperationPathUnits units and not empty.
std::optional<std::u16string> ReadOperationPath(const CommandPacket& packet, size_t offset,
                                                size_t* end = nullptr) {
    auto path = ReadTerminated(packet, offset, kMaxOperationPathUnits + 1);
    if (!path || path->text.empty())
        return std::nullopt;
    if (end)
        *end = path->end;
    return std::move(path->text);
}

void AppendUnits(std::vector<uint8_t>& bytes, std::u16string_view text) {
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
}

void AppendPath(std::vector<uint8_t>& bytes, std::u16string_view path) {
    AppendUnits(bytes, path);
    AppendUnits(bytes, std::u16string_view(u"\0", 1));
}

std::vector<uint8_t> CutToPacket(std::vector<uint8_t> packet) {
    if (packet.size() > static_cast<size_t>(CommandPacket::kSize))
        packet.resize(CommandPacket::kSize);
    return packet;
}

std::vector<uint8_t> PathRequest(uint8_t command, std::u16string_view path) {
    std::vector<uint8_t> packet = {command, 0, 0};
    AppendPath(packet, path);
    return CutToPacket(std::move(packet));
}

}  // namespace

ListPath ParseListRequest(const CommandPacket& packet) {
    ListPath request;
    // n counts the placeholder unit and the path; a zero placeholder names no path at all.
    auto counted = ReadTerminated(packet, kListCountOffset, kListMaxUnits);
    request.counted_units = counted ? counted->text.size() : 0;
    if (request.counted_units > 0)
        request.path = counted->text.substr(1);
    return request;
}

std::optional<std::u16string> ParseFetchRequest(const CommandPacket& packet) {
    auto path = ReadTerminated(packet, kPathOffset, packet.bytes.size());
    if (!path || path->text.empty())
        return std::nullopt;
    return std::move(path->text);
}

std::optional<std::u16string> ParseDeleteRequest(const CommandPacket& packet) {
    return ReadOperationPath(packet, kPathOffset);
}

std::optional<RenamePaths> ParseRenameRequest(const CommandPacket& packet) {
    size_t source_end = 0;
    auto source = ReadOperationPath(packet, kPathOffset, &source_end);
    if (!source)
        return std::nullopt;
    // The unit after the source's terminator is a non-zero placeholder; the target follows.
    const size_t placeholder = source_end + 2;
    if (placeholder + 2 > packet.bytes.size() || ReadLE16(packet.bytes.data() + placeholder) == 0)
        return std::nullopt;
    auto target = ReadOperationPath(packet, placeholder + 2);
    if (!target)
        return std::nullopt;
    return RenamePaths{std::move(*source), std::move(*target)};
}

std::vector<uint8_t> SerializeListRequest(std::u16string_view path) {
    std::vector<uint8_t> packet = {kBackList, 0, 0, 0, 0};
    AppendUnits(packet, std::u16string_view(&kPlaceholder, 1));
    AppendPath(packet, path);
    return CutToPacket(std::move(packet));
}

std::vector<uint8_t> SerializeFetchRequest(std::u16string_view path) {
    return PathRequest(kBackFetch, path);
}

std::vector<uint8_t> SerializeDeleteRequest(std::u16string_view path) {
    return PathRequest(kBackDelete, path);
}

std::vector<uint8_t> SerializeRenameRequest(std::u16string_view from, std::u16string_view to) {
    std::vector<uint8_t> packet = {kBackRename, 0, 0};
    AppendPath(packet, from);
    AppendUnits(packet, std::u16string_view(&kPlaceholder, 1));
    AppendPath(packet, to);
    return CutToPacket(std::move(packet));
}

}  // namespace quivan
