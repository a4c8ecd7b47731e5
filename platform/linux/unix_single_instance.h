// SingleInstancePort on Linux: an flock on a lock file and a unix socket for the show-up
// signal, both in the user's runtime directory (XDG_RUNTIME_DIR, or /tmp/quivan-UID, a
// directory of mode 0700 made for it). Their names carry the user id, and the port base when
// it is not the default one, so hosts on other ports (tests) do not meet. The kernel drops
// the lock of a process that has gone, so a crashed instance's lock is taken over at once,
// and its socket file is replaced; an instance that ends in order removes both files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/single_instance.h"

namespace quivan {

// The directory, created when it is the /tmp fallback; empty with errno set when it cannot
// be made, or is not a private directory of this user.
std::filesystem::path UserRuntimeDirectory(int& error);

class UnixSingleInstance : public SingleInstancePort {
public:
    static constexpr uint16_t kDefaultPortBase = 28451;

    // directory: where the lock and socket live; empty for UserRuntimeDirectory().
    explicit UnixSingleInstance(uint16_t port_base, std::filesystem::path directory = {});
    ~UnixSingleInstance() override;
    UnixSingleInstance(const UnixSingleInstance&) = delete;
    UnixSingleInstance& operator=(const UnixSingleInstance&) = delete;

    Claim ClaimInstance(int& error) override;
    bool SignalShowUp() override;
    bool WaitForShowUp() override;
    void CancelWait() override;

    // Valid after ClaimInstance.
    const std::filesystem::path& LockPath() const { return lock_path_; }
    const std::filesystem::path& SocketPath() const { return socket_path_; }

private:
    bool ResolvePaths(int& error);
    bool Listen();

    uint16_t port_base_;
    std::filesystem::path directory_;
    std::filesystem::path lock_path_;
    std::filesystem::path socket_path_;
    int lock_fd_ = -1;
    int listen_fd_ = -1;
    int wake_fd_ = -1;  // eventfd: CancelWait
    bool listening_ = false;
    bool locked_ = false;
};

}  // namespace quivan
