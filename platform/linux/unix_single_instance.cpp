#include "platform/linux/unix_single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/log.h"

namespace quivan {

namespace {

constexpr auto kSignalRetryTime = std::chrono::seconds(3);

bool FillAddress(const std::filesystem::path& path, sockaddr_un& address) {
    const std::string text = path.string();
    if (text.size() >= sizeof address.sun_path)
        return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

std::filesystem::path UserRuntimeDirectory(int& error) {
    error = 0;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        return runtime;
    }
    const uid_t uid = getuid();
    const std::filesystem::path directory = "/tmp/quivan-" + std::to_string(uid);
    if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        error = errno;
        return {};
    }
    // Someone else may have made it first: only a real directory of ours that nobody else
    // can enter will do.
    struct stat info {};
    if (lstat(directory.c_str(), &info) != 0) {
        error = errno;
        return {};
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != uid || (info.st_mode & 077) != 0) {
        error = EPERM;
        return {};
    }
    return directory;
}

UnixSingleInstance::UnixSingleInstance(uint16_t port_base, std::filesystem::path directory)
    : port_base_(port_base), directory_(std::move(directory)) {
    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

UnixSingleInstance::~UnixSingleInstance() {
    if (listen_fd_ >= 0)
        close(listen_fd_);
    if (listening_)
        unlink(socket_path_.c_str());
    // Removed while still locked, so that a process waiting to lock it sees it has gone.
    if (locked_)
        unlink(lock_path_.c_str());
    if (lock_fd_ >= 0)
        close(lock_fd_);
    if (wake_fd_ >= 0)
        close(wake_fd_);
}

bool UnixSingleInstance::ResolvePaths(int& error) {
    if (directory_.empty())
        directory_ = UserRuntimeDirectory(error);
    if (directory_.empty())
        return false;
    std::string name = "quivan-host-" + std::to_string(getuid());
    if (port_base_ != kDefaultPortBase)
        name += "-" + std::to_string(port_base_);
    lock_path_ = directory_ / (name + ".lock");
    socket_path_ = directory_ / (name + ".showup");
    return true;
}

SingleInstancePort::Claim UnixSingleInstance::ClaimInstance(int& error) {
    error = 0;
    if (!ResolvePaths(error))
        return Claim::kFailed;
    // The owner removes the lock file when it ends: a lock taken on a file that is no longer
    // the one at the path does not count, and is taken again on the new file.
    while (true) {
        lock_fd_ = open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lock_fd_ < 0) {
            error = errno;
            return Claim::kFailed;
        }
        if (flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
            error = errno;
            close(lock_fd_);
            lock_fd_ = -1;
            return error == EWOULDBLOCK ? Claim::kOtherRunning : Claim::kFailed;
        }
        struct stat held {
        }, named{};
        if (fstat(lock_fd_, &held) == 0 && stat(lock_path_.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            break;
        }
        close(lock_fd_);
        lock_fd_ = -1;
    }
    locked_ = true;
    if (!Listen()) {
        // The host runs without a way to be called to the front.
        Log("single instance: no show-up socket at %s: %s", socket_path_.c_str(),
            std::strerror(errno));
    }
    return Claim::kFirst;
}

bool UnixSingleInstance::Listen() {
    sockaddr_un address;
    if (!FillAddress(socket_path_, address)) {
        errno = ENAMETOOLONG;
        return false;
    }
    listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listen_fd_ < 0)
        return false;
    // Holding the lock, nobody else owns a socket file here: one left by a crash goes.
    unlink(socket_path_.c_str());
    // The socket file is made 0600 from the start (start-up runs before any other thread).
    const mode_t old_mask = umask(0177);
    const int bound = bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    umask(old_mask);
    if (bound != 0 || chmod(socket_path_.c_str(), 0600) != 0 || listen(listen_fd_, 8) != 0) {
        close(listen_fd_);
        listen_fd_ = -1;
        return false;
    }
    listening_ = true;
    return true;
}

bool UnixSingleInstance::SignalShowUp() {
    sockaddr_un address;
    if (socket_path_.empty() || !FillAddress(socket_path_, address))
        return false;
    // The running instance binds its socket right after it takes the lock; a start that
    // comes in between waits for it briefly.
    const auto deadline = std::chrono::steady_clock::now() + kSignalRetryTime;
    while (true) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const char signal = 'S';
            bool sent = send(fd, &signal, 1, MSG_NOSIGNAL) == 1;
            close(fd);
            return sent;
        }
        const int error = errno;
        close(fd);
        if ((error != ENOENT && error != ECONNREFUSED) ||
            std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool UnixSingleInstance::WaitForShowUp() {
    while (true) {
        pollfd fds[2] = {{wake_fd_, POLLIN, 0}, {listen_fd_, POLLIN, 0}};
        const int count = listen_fd_ >= 0 ? 2 : 1;
        if (poll(fds, count, -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (fds[0].revents != 0)
            return false;
        if (count < 2 || (fds[1].revents & POLLIN) == 0)
            continue;
        int connection = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // Only this user's own processes may call the window up.
        ucred peer{};
        socklen_t size = sizeof peer;
        const bool ours = getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
                          peer.uid == getuid();
        close(connection);
        if (ours)
            return true;
        Log("single instance: show-up signal from user %u ignored", peer.uid);
    }
}

void UnixSingleInstance::CancelWait() {
    const uint64_t one = 1;
    if (wake_fd_ >= 0 && write(wake_fd_, &one, sizeof one) < 0) {
        // Already woken: the counter is full, the wait ends all the same.
    }
}

}  // namespace quivan
