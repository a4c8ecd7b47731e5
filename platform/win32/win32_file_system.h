// The file browser's port on Windows: the logical drives with their types and free space,
// folders through FindFirstFileW, files through CreateFileW. Paths are the phone's own
// (drive letter, '\' separators); '/' is taken as '\'.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace quivan {

class Win32FileSystem : public FileSystemPort {
public:
    bool ListDrives(std::vector<DriveInfo>& drives) override;
    bool ListFolder(const std::u16string& path, std::vector<FolderEntry>& entries) override;
    std::unique_ptr<FileReader> OpenForReading(const std::u16string& path) override;
    bool DeleteTree(const std::u16string& path) override;
    bool Rename(const std::u16string& from, const std::u16string& to) override;
};

// A phone's path as a Windows path: '/' taken as '\'.
std::wstring ToWindowsPath(std::u16string_view path);
// A FILETIME value (100 ns units since 1601) as seconds since 1970.
int64_t FileTimeToUnixSeconds(uint64_t file_time);

}  // namespace quivan
