/*
 * Starts child programs, follows them to their end and reads their output through a pipe. Both
 * ways of starting go through Spawn, which returns a pid that a PosixChildProcess then owns and
 * must reap. With output, the read end of the pipe goes to a separate PosixProcessOutput, whose
 * Read waits on the pipe and on a cancel event at once. The two objects share no state, so either
 * can be released before the other.
 */
#include "platform/linux/posix_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/linux/process_spawn.h"

namespace quivan {

namespace {

// WaitForExit looks for the end at this interval, so it can notice an exit about 10 ms late.
constexpr std::chrono::milliseconds kExitPollInterval{10};

// Owns one child until it is reaped. After that the kernel may give the pid to another process, so
// ended_ keeps later calls from signalling or waiting for it.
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

    // Reaps before looking at the clock, so a timeout of 0 still makes one check. The last sleep
    // is cut to the time left: with 25 ms the sleeps are about 10, 10 and 5 ms.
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
        // SIGKILL cannot be caught, so this blocking wait ends soon, and it leaves no zombie
        // behind.
        Reap(0);
    }

private:
    // True once the child is gone (waited for, or no longer ours to wait for: another thread
    // waited for it).
    bool Reap(int options) {
        for (;;) {
            // With WNOHANG the result is 0 while the child still runs, which falls through to
            // false. The exit status is not kept.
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

// The output pipe's read end, and an event that Cancel signals for good.
class PosixProcessOutput : public ProcessOutput {
public:
    PosixProcessOutput(int read_end, int cancel_event)
        : read_end_(read_end), cancel_event_(cancel_event) {}
    PosixProcessOutput(const PosixProcessOutput&) = delete;
    PosixProcessOutput& operator=(const PosixProcessOutput&) = delete;
    ~PosixProcessOutput() override {
        close(read_end_);
        close(cancel_event_);
    }

    int Read(char* buffer, int capacity) override {
        // Reading zero bytes would return 0, which callers take for the end of the output.
        if (capacity <= 0)
            return -1;
        for (;;) {
            // The cancel event is checked before the pipe, so a cancel wins even when output is
            // waiting. Once the writers are gone poll reports a hang-up, and read then gives what
            // is left and finally 0.
            pollfd ready[2] = {{cancel_event_, POLLIN, 0}, {read_end_, POLLIN, 0}};
            if (poll(ready, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return -1;
            }
            if (ready[0].revents != 0)
                return -1;
            if (ready[1].revents == 0)
                continue;
            const ssize_t count = read(read_end_, buffer, static_cast<size_t>(capacity));
            if (count < 0 && errno == EINTR)
                continue;
            return count < 0 ? -1 : static_cast<int>(count);
        }
    }

    void Cancel() override {
        // Nothing reads the counter back to 0, so the event stays readable and every later Read
        // returns -1.
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t written = write(cancel_event_, &one, sizeof one);
    }

private:
    const int read_end_;
    const int cancel_event_;
};

// Starts the program with standard input from /dev/null, standard output and error on
// output_fd (or the host's own when it is -1) and no other descriptor: the pid, or -1.
pid_t Spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments,
            int output_fd, std::string* why) {
    const std::string path = program.string();
    std::vector<std::string> words;
    // The first word is the program's own name, argv[0]: for /bin/sleep it is "sleep".
    words.push_back(program.filename().string());
    words.insert(words.end(), arguments.begin(), arguments.end());
    ProcessSpawn spawn;
    // The order matters: output_fd has to be duplicated onto 1 and 2 before CloseFrom(3) takes it
    // away.
    spawn.Open(0, "/dev/null", O_RDONLY);
    if (output_fd >= 0)
        spawn.Duplicate(output_fd, 1).Duplicate(output_fd, 2);
    // The host's sockets and shared objects stay with the host.
    spawn.CloseFrom(3).DefaultSignals();
    pid_t pid = -1;
    const int result = spawn.Start(path, std::move(words), pid);
    if (result != 0) {
        // Start returns the error number itself, so errno is not consulted.
        if (why)
            *why = "cannot start " + path + ": " + std::strerror(result);
        return -1;
    }
    return pid;
}

}  // namespace

std::unique_ptr<ChildProcess> PosixProcessPort::Start(const std::filesystem::path& program,
                                                      const std::vector<std::string>& arguments,
                                                      std::string* why) {
    const pid_t pid = Spawn(program, arguments, -1, why);
    if (pid < 0)
        return nullptr;
    return std::make_unique<PosixChildProcess>(pid);
}

ProcessWithOutput PosixProcessPort::StartWithOutput(const std::filesystem::path& program,
                                                    const std::vector<std::string>& arguments,
                                                    std::string* why) {
    // Both ends close on exec: no other program the host starts meanwhile gets the write end,
    // which would keep the output from ending.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        if (why)
            *why = std::string("cannot make a pipe: ") + std::strerror(errno);
        return {};
    }
    const int cancel_event = eventfd(0, EFD_CLOEXEC);
    if (cancel_event < 0) {
        if (why)
            *why = std::string("cannot make an event: ") + std::strerror(errno);
        close(ends[0]);
        close(ends[1]);
        return {};
    }
    const pid_t pid = Spawn(program, arguments, ends[1], why);
    // The host must drop its copy of the write end whether or not the start worked; while it is
    // open, Read would never see the end of the output.
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        close(cancel_event);
        return {};
    }
    return {std::make_unique<PosixChildProcess>(pid),
            std::make_unique<PosixProcessOutput>(ends[0], cancel_event)};
}

}  // namespace quivan
