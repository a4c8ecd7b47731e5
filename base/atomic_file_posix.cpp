/*
 * Writes the temporary file in full, flushes it, and only then renames it over the target; a
 * failure after the open removes the temporary again.
 */
#include "base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quivan {

bool WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                         std::string* error) {
    const std::filesystem::path temporary = TemporaryPathFor(path);
    auto fail = [&](const char* step) {
        if (error)
            *error = std::string(step) + " " + temporary.string() + ": " + std::strerror(errno);
        return false;
    };
    // O_NOFOLLOW makes the open fail when the temporary name is a symbolic link, so the bytes
    // cannot land in the link's target.
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return fail("cannot create");
    // An older temporary file may have had a wider mode.
    fchmod(fd, 0600);
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so done advances by what was accepted; an
        // interrupted call is repeated.
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            close(fd);
            unlink(temporary.c_str());
            return fail("cannot write");
        }
        done += static_cast<size_t>(n);
    }
    if (fsync(fd) != 0 || close(fd) != 0) {
        unlink(temporary.c_str());
        return fail("cannot flush");
    }
    // rename swaps the name in one step, so a reader finds either the old file or the new one.
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return fail("cannot replace the file with");
    }
    return true;
}

}  // namespace quivan
