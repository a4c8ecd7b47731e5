// A regular file opened for reading. Whatever else stands at the path (nothing, a folder, a
// FIFO, a socket, a device) cannot be opened, and opening never waits: a reader treats it as
// a missing file. Nothing here throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace quivan {

class RegularFile {
public:
    RegularFile() = default;
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // True when path is a regular file that could be opened for reading.
    bool Open(const std::filesystem::path& path);
    bool IsOpen() const;
    // The file's size when it was opened.
    uint64_t Size() const { return size_; }
    // Reads up to count bytes: the number read, 0 at the end of the file, -1 on a failure.
    int64_t Read(void* buffer, size_t count);
    void Close();

private:
    static constexpr std::intptr_t kClosed = -1;

    // The file descriptor, or the Windows file handle; kClosed when none is open.
    std::intptr_t handle_ = kClosed;
    uint64_t size_ = 0;
};

// The bytes of the regular file at path, or nothing when there is none or it cannot be read.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path);

}  // namespace quivan
