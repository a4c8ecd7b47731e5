// The file browser's listing (the reply to a list request): the record count, 4 bytes
// big-endian, then that many records of 548 bytes, integers big-endian 32-bit:
//   offset  drive record (kind 1)          folder entry record (kind 0)
//   0       kind 1                         kind 0
//   4       drive type                     file attributes
//   8       0                              creation time, seconds since 1970 (low 32 bits)
//   12      0                              last access time
//   16      0                              last write time
//   20      free space in MiB              size, high 32 bits
//   24      total space in MiB             size, low 32 bits
//   28      root path                      entry name
// The text at 28 is UTF-16LE, zero-terminated and zero-filled: at most 259 units and the zero.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quivan {

inline constexpr size_t kListingRecordSize = 548;
using ListingRecord = std::array<uint8_t, kListingRecordSize>;
inline constexpr size_t kListCountSize = 4;

enum ListingKind : uint32_t {
    kListingFolderEntry = 0,
    kListingDrive = 1,
};

// Drive types of a drive record.
enum DriveType : uint32_t {
    kDriveUnknown = 0,
    kDriveNoRootFolder = 1,
    kDriveRemovable = 2,
    kDriveFixed = 3,
    kDriveRemote = 4,
    kDriveCdRom = 5,
    kDriveRamDisk = 6,
};

// File attribute bits of a folder entry record.
enum FileAttributes : uint32_t {
    kAttributeReadOnly = 0x01,
    kAttributeHidden = 0x02,
    kAttributeFolder = 0x10,
    kAttributeArchive = 0x20,
    kAttributeNormal = 0x80,
};

// The fields of one record, as the phone reads them.
struct ListingEntry {
    uint32_t kind = kListingFolderEntry;
    uint32_t type_or_attributes = 0;
    uint32_t creation_time = 0;
    uint32_t access_time = 0;
    uint32_t write_time = 0;
    uint32_t high_or_free = 0;  // entry: size, high word; drive: free MiB
    uint32_t low_or_total = 0;  // entry: size, low word; drive: total MiB
    std::u16string name;        // entry name, or the drive's root

    bool IsDrive() const { return kind == kListingDrive; }
    bool IsFolder() const {
        return kind == kListingFolderEntry && (type_or_attributes & kAttributeFolder) != 0;
    }
    uint64_t Size() const { return uint64_t{high_or_free} << 32 | low_or_total; }
};

// A name longer than the record holds is cut, keeping its terminator.
ListingRecord SerializeListingRecord(const ListingEntry& entry);
ListingEntry ParseListingRecord(const uint8_t* record);

std::array<uint8_t, kListCountSize> SerializeListCount(uint32_t count);
uint32_t ParseListCount(const uint8_t* bytes);

}  // namespace quivan
