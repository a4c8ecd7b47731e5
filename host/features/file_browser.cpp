#include "host/features/file_browser.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/byte_order.h"

namespace quivan {

namespace {

// List: the placeholder unit at byte 5, the path after it from byte 7.
constexpr size_t kListCountOffset = 5;
constexpr size_t kListMaxUnits = 509;
// A folder path of this many units, terminator included, lists nothing.
constexpr size_t kListLongestPath = 260;
// Fetch, delete and rename: the path from byte 3.
constexpr size_t kPathOffset = 3;
constexpr size_t kMaxPathUnits = 260;
// Record layout.
constexpr size_t kNameOffset = 28;
constexpr size_t kNameUnits = (kListingRecordSize - kNameOffset) / 2;  // 260, with the zero
constexpr double kMebibyte = 1048576.0;

struct Units {
    std::u16string text;
    bool terminated = false;
    size_t end = 0;  // byte offset just past the text (its terminator, when terminated)
};

// UTF-16LE units from a byte offset of the packet up to the first zero unit, at most
// max_units and never past the packet.
Units ReadUnits(const CommandPacket& packet, size_t offset, size_t max_units) {
    Units units;
    units.end = offset;
    if (offset >= packet.bytes.size())
        return units;
    size_t limit = std::min(max_units, (packet.bytes.size() - offset) / 2);
    for (size_t i = 0; i < limit; ++i) {
        uint16_t unit = ReadLE16(packet.bytes.data() + offset + 2 * i);
        units.end = offset + 2 * i;
        if (unit == 0) {
            units.terminated = true;
            return units;
        }
        units.text += static_cast<char16_t>(unit);
    }
    units.end = offset + 2 * limit;
    return units;
}

void WriteName(ListingRecord& record, std::u16string_view name) {
    size_t count = std::min(name.size(), kNameUnits - 1);
    for (size_t i = 0; i < count; ++i) {
        WriteLE16(record.data() + kNameOffset + 2 * i, static_cast<uint16_t>(name[i]));
    }
}

uint32_t Mebibytes(uint64_t bytes) {
    double mebibytes = static_cast<double>(bytes) / kMebibyte;
    return static_cast<uint32_t>(static_cast<uint64_t>(mebibytes));
}

}  // namespace

ListingRecord MakeDriveRecord(const DriveInfo& drive) {
    ListingRecord record{};
    WriteBE32(record.data(), 1);
    WriteBE32(record.data() + 4, drive.type);
    if (drive.space_known) {
        WriteBE32(record.data() + 20, Mebibytes(drive.free_bytes));
        WriteBE32(record.data() + 24, Mebibytes(drive.total_bytes));
    }
    WriteName(record, drive.root);
    return record;
}

ListingRecord MakeEntryRecord(const FolderEntry& entry) {
    ListingRecord record{};
    WriteBE32(record.data(), 0);
    WriteBE32(record.data() + 4, entry.attributes);
    // The record carries the low 32 bits of each time.
    WriteBE32(record.data() + 8, static_cast<uint32_t>(entry.creation_time));
    WriteBE32(record.data() + 12, static_cast<uint32_t>(entry.access_time));
    WriteBE32(record.data() + 16, static_cast<uint32_t>(entry.write_time));
    WriteBE32(record.data() + 20, static_cast<uint32_t>(entry.size >> 32));
    WriteBE32(record.data() + 24, static_cast<uint32_t>(entry.size));
    WriteName(record, entry.name);
    return record;
}

bool FileBrowser::List(const CommandPacket& packet, CNetwork& link) {
    std::vector<ListingRecord> records;
    // n counts the placeholder unit and the path; a zero placeholder names no path at all.
    Units counted = ReadUnits(packet, kListCountOffset, kListMaxUnits);
    const size_t n = counted.text.size();
    if (n > 0) {
        std::u16string path = counted.text.substr(1);
        if (path == u"\\") {
            std::vector<DriveInfo> drives;
            if (files_.ListDrives(drives)) {
                for (const auto& drive : drives)
                    records.push_back(MakeDriveRecord(drive));
            }
        } else if (n < kListLongestPath) {
            std::vector<FolderEntry> entries;
            if (files_.ListFolder(path, entries)) {
                for (const auto& entry : entries)
                    records.push_back(MakeEntryRecord(entry));
            }
        }
    }
    uint8_t count[4];
    WriteBE32(count, static_cast<uint32_t>(records.size()));
    link.SendBytes(count, sizeof count);
    for (const auto& record : records) {
        if (link.SendBytes(record.data(), static_cast<int>(record.size())) < 0)
            return false;
    }
    return true;
}

bool FileBrowser::Fetch(const CommandPacket& packet, CNetwork& link) {
    Units path = ReadUnits(packet, kPathOffset, packet.bytes.size());
    std::unique_ptr<FileReader> file;
    if (!path.text.empty())
        file = files_.OpenForReading(path.text);
    const uint64_t size = file ? file->Size() : 0;
    // The low word first, then the high word, each big-endian.
    uint8_t header[8];
    WriteBE32(header, static_cast<uint32_t>(size));
    WriteBE32(header + 4, static_cast<uint32_t>(size >> 32));
    if (link.SendBytes(header, sizeof header) < 0)
        return false;
    if (!file)
        return true;
    std::vector<uint8_t> piece(kFetchPieceSize);
    for (;;) {
        int64_t count = file->Read(piece.data(), piece.size());
        if (count <= 0)
            return true;
        if (link.SendBytes(piece.data(), static_cast<int>(count)) < 0)
            return false;
    }
}

bool FileBrowser::Delete(const CommandPacket& packet, CNetwork& link) {
    Units path = ReadUnits(packet, kPathOffset, kMaxPathUnits);
    bool done = !path.text.empty() && files_.DeleteTree(path.text);
    return SendStatus(done, link);
}

bool FileBrowser::Rename(const CommandPacket& packet, CNetwork& link) {
    Units source = ReadUnits(packet, kPathOffset, packet.bytes.size());
    bool done = false;
    if (source.terminated && !source.text.empty()) {
        // The unit after the terminator is a placeholder; the target follows it.
        Units target = ReadUnits(packet, source.end + 4, kMaxPathUnits);
        bool has_placeholder = source.end + 4 <= packet.bytes.size() &&
                               ReadLE16(packet.bytes.data() + source.end + 2) != 0;
        if (source.text.size() > kMaxPathUnits)
            source.text.resize(kMaxPathUnits);
        if (has_placeholder && !target.text.empty()) {
            done = files_.Rename(source.text, target.text);
        }
    }
    return SendStatus(done, link);
}

bool FileBrowser::SendStatus(bool done, CNetwork& link) {
    const uint8_t status = done ? kFileOperationDone : kFileOperationFailed;
    return link.SendBytes(&status, 1) >= 0;
}

}  // namespace quivan
