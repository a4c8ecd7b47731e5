// The file browser's port on Linux: the root, the home folder, removable and network mounts
// as drives (from the mount table and statvfs), folders through readdir and statx.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace quivan {

class LinuxFileSystem : public FileSystemPort {
public:
    // mounts: the mount table to read; home: the home folder (empty: $HOME).
    explicit LinuxFileSystem(std::string mounts = "/proc/self/mounts", std::string home = {});

    bool ListDrives(std::vector<DriveInfo>& drives) override;
    bool ListFolder(const std::u16string& path, std::vector<FolderEntry>& entries) override;
    std::unique_ptr<FileReader> OpenForReading(const std::u16string& path) override;
    bool DeleteTree(const std::u16string& path) override;
    bool Rename(const std::u16string& from, const std::u16string& to) override;

private:
    std::string mounts_;
    std::string home_;
};

// A phone's path as a Linux path: UTF-8, with '\' taken as '/'.
std::string ToLinuxPath(std::u16string_view path);
// The entry that delete and rename act on, named as the phone wrote it: "." and ".." taken
// lexically (not through links), no trailing separator, so a link is acted on itself and
// never the folder it points to. Empty for a relative path, which would depend on the
// host's working folder.
std::filesystem::path OperationPath(std::u16string_view path);
// The drive type of a mount: network file systems are remote, optical ones CD-ROM, memory
// ones RAM disks, mounts under /media, /run/media and /mnt removable, the rest fixed.
uint32_t DriveTypeOfMount(std::string_view file_system_type, std::string_view mount_point);
// Whether a mount is one a user would browse as a drive (the root, removable or network
// mounts), as opposed to the system's own mounts.
bool IsUserMount(std::string_view file_system_type, std::string_view mount_point);

}  // namespace quivan
