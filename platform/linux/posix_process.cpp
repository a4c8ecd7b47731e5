#include "platform/linux/posix_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/linux/process_spawn.h"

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
    const std::string path = program.string();
    std::vector<std::string> words;
    words.push_back(program.filename().string());
    words.insert(words.end(), arguments.begin(), arguments.end());
    ProcessSpawn spawn;
    spawn.Open(0, "/dev/null", O_RDONLY).CloseFrom(3).DefaultSignals();
    pid_t pid = -1;
    const int result = spawn.Start(path, std::move(words), pid);
    if (result != 0) {
        if (why)
            *why = "cannot start " + path + ": " + std::strerror(result);
        return nullptr;
    }
    return std::make_unique<PosixChildProcess>(pid);
}

}  // namespace quivan
