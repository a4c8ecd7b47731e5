/*
 * Receives a download into a temporary file with a name of its own and moves it over the target in
 * one rename. Open must succeed before Write, and Keep ends a good download; the destructor, a new
 * Open and a failed Keep all go through Discard. They share the open descriptor, the temporary
 * path and the first write error, which blocks later writes.
 */
#include "tools/phone/download_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quivan::phone {

DownloadFile::~DownloadFile() {
    Discard();
}

bool DownloadFile::Open(const std::filesystem::path& target, std::string* error) {
    Discard();
    target_ = target;
    // A name of this download's own beside the target, hidden from a folder's usual listing.
    const std::filesystem::path folder = target.parent_path();
    const std::string stem = "." + target.filename().string() + ".part-" + std::to_string(getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_ = folder / (attempt == 0 ? stem : stem + "-" + std::to_string(attempt));
        fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0 || errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        *error = "cannot write " + target_.string() + " (" + std::strerror(errno) + ")";
        // Cleared without an unlink: when all the names were taken, the last one is another's
        // file, and Discard would delete it.
        temporary_.clear();
        return false;
    }
    error_.clear();
    return true;
}

bool DownloadFile::Write(const uint8_t* bytes, size_t count) {
    if (fd_ < 0 || !error_.empty())
        return false;
    while (count > 0) {
        // write may take only part of the bytes, so the loop goes on from where it stopped.
        const ssize_t written = write(fd_, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error_ = "cannot write " + target_.string() + " (" + std::strerror(errno) + ")";
            return false;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

bool DownloadFile::Keep(std::string* error) {
    if (fd_ < 0 || !error_.empty()) {
        *error = error_.empty() ? "no file open" : error_;
        Discard();
        return false;
    }
    const int closed = close(fd_);
    // Reset even when close fails, so that Discard does not close the same number again.
    fd_ = -1;
    if (closed != 0 || rename(temporary_.c_str(), target_.c_str()) != 0) {
        *error = "cannot write " + target_.string() + " (" + std::strerror(errno) + ")";
        Discard();
        return false;
    }
    temporary_.clear();
    return true;
}

void DownloadFile::Discard() {
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        unlink(temporary_.c_str());
    temporary_.clear();
}

}  // namespace quivan::phone
