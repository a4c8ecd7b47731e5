// FileSystemPort: what the file browser asks of the file system. Paths and names are UTF-16
// as the phone sends and shows them; the adapter translates them to the platform's own form
// (on Linux '\' separators become '/'). Drive roots end with their separator, because phones
// append names straight after a root.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Drive types and file attributes in the phone's numbering (DriveType, FileAttributes).
#include "protocol/listing_record.h"

namespace quivan {

struct DriveInfo {
    std::u16string root;  // ends with the separator
    uint32_t type = kDriveUnknown;
    bool space_known = false;
    uint64_t free_bytes = 0;  // available to this user
    uint64_t total_bytes = 0;
};

struct FolderEntry {
    std::u16string name;  // the entry's own name, not its path
    uint32_t attributes = 0;
    // Seconds since 1970-01-01 00:00 UTC.
    int64_t creation_time = 0;
    int64_t access_time = 0;
    int64_t write_time = 0;
    uint64_t size = 0;
};

class FileReader {
public:
    virtual ~FileReader() = default;
    virtual uint64_t Size() const = 0;
    // Up to capacity bytes: the count, 0 at the end of the file, -1 on failure.
    virtual int64_t Read(uint8_t* buffer, size_t capacity) = 0;
};

class FileSystemPort {
public:
    virtual ~FileSystemPort() = default;
    // The drives a user would see; false when they cannot be read.
    virtual bool ListDrives(std::vector<DriveInfo>& drives) = 0;
    // Every entry of a folder in the system's order, "." and ".." included; false when the
    // folder cannot be searched.
    virtual bool ListFolder(const std::u16string& path, std::vector<FolderEntry>& entries) = 0;
    // An existing file open for reading; null when it cannot be opened.
    virtual std::unique_ptr<FileReader> OpenForReading(const std::u16string& path) = 0;
    // Removes a file, or a folder with everything in it; nothing goes to a wastebasket.
    virtual bool DeleteTree(const std::u16string& path) = 0;
    // Renames or moves an entry; never replaces an existing one.
    virtual bool Rename(const std::u16string& from, const std::u16string& to) = 0;
};

// The file system of the platform this program is built for (defined by its adapter).
std::unique_ptr<FileSystemPort> MakeNativeFileSystem();

}  // namespace quivan
