// An in-memory file system for tests: drives, folders and files that a test lays out, with
// '/' or '\' as separators. Listings return "." and ".." first, then the entries by name.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace quivan {

class FakeFileSystem : public FileSystemPort {
public:
    struct Node {
        bool is_folder = false;
        std::vector<uint8_t> content;
        // A size larger than the content reads as zero bytes past it (a sparse file).
        uint64_t size = 0;
        // Bytes that reading yields before the end, when they differ from the size: a file
        // that shrank or grew after it was opened.
        std::optional<uint64_t> readable;
        uint32_t attributes = 0;  // 0: folder or normal file
        int64_t creation_time = 0;
        int64_t access_time = 0;
        int64_t write_time = 0;
    };

    // Drives and their roots; the root folders exist.
    void AddDrive(const DriveInfo& drive);
    // Makes a folder and its parents.
    void AddFolder(const std::u16string& path);
    // Makes a file (and its folders) with the content, sized to it.
    void AddFile(const std::u16string& path, std::vector<uint8_t> content);
    // Makes a file whose size may exceed its content.
    void AddNode(const std::u16string& path, Node node);
    bool Exists(const std::u16string& path) const;
    // Makes ListDrives fail.
    void FailDriveList(bool fail) { fail_drives_ = fail; }

    bool ListDrives(std::vector<DriveInfo>& drives) override;
    bool ListFolder(const std::u16string& path, std::vector<FolderEntry>& entries) override;
    std::unique_ptr<FileReader> OpenForReading(const std::u16string& path) override;
    bool DeleteTree(const std::u16string& path) override;
    bool Rename(const std::u16string& from, const std::u16string& to) override;

    // A path with '/' separators, no trailing separator (except a lone root), no doubles.
    static std::u16string Normal(const std::u16string& path);

private:
    static std::u16string Parent(const std::u16string& normal);

    mutable std::mutex lock_;
    std::vector<DriveInfo> drives_;
    std::map<std::u16string, Node> nodes_;
    bool fail_drives_ = false;
};

}  // namespace quivan
