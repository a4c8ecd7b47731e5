#include "base/regular_file.h"

#include <algorithm>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace quivan {

RegularFile::~RegularFile() {
    Close();
}

#if defined(_WIN32)

bool RegularFile::Open(const std::filesystem::path& path) {
    Close();
    // Without backup semantics a folder does not open; sharing everything keeps a reader from
    // holding up a writer that replaces the file.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(file);
        return false;
    }
    handle_ = file;
    size_ = uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow;
    return true;
}

bool RegularFile::IsOpen() const {
    return handle_ != nullptr;
}

int64_t RegularFile::Read(void* buffer, size_t count) {
    if (!handle_)
        return -1;
    DWORD read = 0;
    const auto wanted = static_cast<DWORD>(std::min<size_t>(count, 1u << 30));
    if (!ReadFile(static_cast<HANDLE>(handle_), buffer, wanted, &read, nullptr))
        return -1;
    return read;
}

void RegularFile::Close() {
    if (handle_)
        CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
    size_ = 0;
}

#else

bool RegularFile::Open(const std::filesystem::path& path) {
    Close();
    // Non-blocking, so that a FIFO without a writer does not hold the open; a regular file
    // reads the same either way.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat information {};
    if (fstat(fd, &information) != 0 || !S_ISREG(information.st_mode)) {
        close(fd);
        return false;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    fd_ = fd;
    size_ = static_cast<uint64_t>(information.st_size);
    return true;
}

bool RegularFile::IsOpen() const {
    return fd_ >= 0;
}

int64_t RegularFile::Read(void* buffer, size_t count) {
    if (fd_ < 0)
        return -1;
    for (;;) {
        const ssize_t read_count = read(fd_, buffer, count);
        if (read_count >= 0 || errno != EINTR)
            return read_count;
    }
}

void RegularFile::Close() {
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    size_ = 0;
}

#endif

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path) {
    RegularFile file;
    if (!file.Open(path))
        return std::nullopt;
    std::vector<uint8_t> bytes;
    uint8_t piece[16384];
    for (;;) {
        const int64_t count = file.Read(piece, sizeof piece);
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            return bytes;
        bytes.insert(bytes.end(), piece, piece + count);
    }
}

}  // namespace quivan
