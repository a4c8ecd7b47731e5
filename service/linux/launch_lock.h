// LaunchGuard across the startup program's processes: an flock on a lock file in the user's
// runtime directory, held while one of them launches the host. The kernel drops the lock of a
// process that has gone, so a crashed launch never blocks the next log-on.
#pragma once

#include <filesystem>

#include "service/host_launch.h"

namespace quivan::service {

class LaunchLock : public LaunchGuard {
public:
    // directory: where the lock file lives; empty for the user's runtime directory.
    explicit LaunchLock(std::filesystem::path directory = {});
    ~LaunchLock() override;
    LaunchLock(const LaunchLock&) = delete;
    LaunchLock& operator=(const LaunchLock&) = delete;

    // False when another process holds the lock. Without a lock file to take (no runtime
    // directory) the launch goes ahead: a second host with "min" ends by itself.
    bool TryBegin() override;
    void End() override;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

}  // namespace quivan::service
