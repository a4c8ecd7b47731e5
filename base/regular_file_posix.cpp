#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quivan {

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
    handle_ = fd;
    size_ = static_cast<uint64_t>(information.st_size);
    return true;
}

int64_t RegularFile::Read(void* buffer, size_t count) {
    if (handle_ == kClosed)
        return -1;
    for (;;) {
        const ssize_t read_count = read(static_cast<int>(handle_), buffer, count);
        if (read_count >= 0 || errno != EINTR)
            return read_count;
    }
}

void RegularFile::Close() {
    if (handle_ != kClosed)
        close(static_cast<int>(handle_));
    handle_ = kClosed;
    size_ = 0;
}

}  // namespace quivan
