/*
 * Opens a path through Win32 and reads its bytes in order, accepting disk files alone. Open sets
 * the handle and size; Close resets both, after which Read answers -1.
 */
#include "base/regular_file.h"

#include <windows.h>

#include <algorithm>

namespace quivan {

namespace {

HANDLE FileHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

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
    // CreateFileW can open devices and pipes too. The handle is not stored yet, so Close could not
    // release it.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(file);
        return false;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    // Widened before the shift, so high 1 and low 5 give 4294967301.
    size_ = uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow;
    return true;
}

int64_t RegularFile::Read(void* buffer, size_t count) {
    if (handle_ == kClosed)
        return -1;
    DWORD read = 0;
    // ReadFile counts in 32 bits: uncapped, a 4 GiB request would become 0 and look like the end
    // of the file.
    const auto wanted = static_cast<DWORD>(std::min<size_t>(count, 1u << 30));
    if (!ReadFile(FileHandle(handle_), buffer, wanted, &read, nullptr))
        return -1;
    return read;
}

void RegularFile::Close() {
    if (handle_ != kClosed)
        CloseHandle(FileHandle(handle_));
    handle_ = kClosed;
    size_ = 0;
}

}  // namespace quivan
