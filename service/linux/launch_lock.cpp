/*
 * Takes and releases an flock on a file named after the user's id, so different users do not block
 * each other. Only a lock held elsewhere stops a launch; other failures are logged and the launch
 * goes on without it.
 */
#include "service/linux/launch_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/log.h"
#include "platform/linux/unix_single_instance.h"

namespace quivan::service {

LaunchLock::LaunchLock(std::filesystem::path directory) {
    if (directory.empty()) {
        int error = 0;
        directory = UserRuntimeDirectory(error);
        if (directory.empty())
            Log("autostart: no runtime directory for the launch lock (%s)", std::strerror(error));
    }
    if (!directory.empty())
        path_ = directory / ("quivan-host-autostart-" + std::to_string(getuid()) + ".lock");
}

LaunchLock::~LaunchLock() {
    End();
}

bool LaunchLock::TryBegin() {
    if (path_.empty())
        return true;
    // O_CLOEXEC matters because an flock lasts while any copy of the descriptor is open: a host
    // that inherited it would keep the lock for its whole life.
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        Log("autostart: cannot open %s (%s); launching without the lock", path_.c_str(),
            std::strerror(errno));
        return true;
    }
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close may change errno.
        const int error = errno;
        close(fd_);
        fd_ = -1;
        if (error == EWOULDBLOCK)
            return false;
        Log("autostart: cannot lock %s (%s); launching without the lock", path_.c_str(),
            std::strerror(error));
    }
    return true;
}

void LaunchLock::End() {
    if (fd_ >= 0) {
        // Closing releases the lock; the file itself stays for the next launch.
        close(fd_);
        fd_ = -1;
    }
}

}  // namespace quivan::service
