#include "platform/linux/posix_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace quivan {

namespace {

constexpr std::chrono::milliseconds kExitPollInterval{10};

class PosixChildProcess : public ChildProcess {
public:
    explicit PosixChildProcess(pid_t pid) : pid_(pid) {}
    PosixChildProcess(const PosixChildProcess&) = delete;
    PosixChildProcess& operator=(const PosixChildProcess&) = delete;
    ~PosixChildProcess() override {
        if (!ended_)
            Kill();
    }

    int Id() const override { return static_cast<int>(pid_); }

    bool WaitForExit(std::chrono::milliseconds timeout) override {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!ended_) {
            if (Reap(WNOHANG))
                break;
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline)
                break;
            std::this_thread::sleep_for(
                std::min<std::chrono::steady_clock::duration>(kExitPollInterval, deadline - now));
        }
        return ended_;
    }

    void Kill() override {
        if (ended_)
            return;
        kill(pid_, SIGKILL);
        Reap(0);
    }

private:
    // True once the child is gone (waited for, or no longer ours to wait for: another thread
    // waited for it).
    bool Reap(int options) {
        for (;;) {
            pid_t done = waitpid(pid_, nullptr, options);
            if (done == pid_ || (done < 0 && errno == ECHILD)) {
                ended_ = true;
                return true;
            }
            if (done < 0 && errno == EINTR)
                continue;
            return false;
        }
    }

    const pid_t pid_;
    std::atomic<bool> ended_{false};
};

}  // namespace

std::unique_ptr<ChildProcess> PosixProcessPort::Start(const std::filesystem::path& program,
                                                      const std::vector<std::string>& arguments,
                                                      std::string* why) {
    std::string path = program.string();
    std::vector<std::string> words;
    words.push_back(program.filename().string());
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The host's sockets and shared objects stay with the host.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    int result = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        if (why)
            *why = "cannot start " + path + ": " + std::strerror(result);
        return nullptr;
    }
    return std::make_unique<PosixChildProcess>(pid);
}

}  // namespace quivan
