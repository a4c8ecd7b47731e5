/*
 * Runs the observer program as a child process with its standard input and output on two pipes,
 * and exchanges single lines with it. Start must succeed before Ask is of use; Stop, which the
 * destructor also calls, closes the pipes and reaps the child. ReadLine serves both the greeting
 * and the answers and keeps surplus bytes in buffered_ for the next call.
 */
#include "slidelink/observer_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/linux/process_spawn.h"

namespace quivan::slidelink {

namespace {
constexpr int kConnectMilliseconds = 30000;
constexpr int kAnswerMilliseconds = 20000;
}  // namespace

bool ObserverProcess::Start(const std::filesystem::path& program, const std::string& pipe,
                            std::string& error) {
    int to_child[2];
    int from_child[2];
    // Close-on-exec keeps the parent's ends out of the child. A child holding the write end of its
    // own input would not see that input end when Stop closes it.
    if (::pipe2(to_child, O_CLOEXEC) != 0) {
        error = "no pipe";
        return false;
    }
    if (::pipe2(from_child, O_CLOEXEC) != 0) {
        ::close(to_child[0]);
        ::close(to_child[1]);
        error = "no pipe";
        return false;
    }
    ProcessSpawn spawn;
    spawn.Duplicate(to_child[0], STDIN_FILENO).Duplicate(from_child[1], STDOUT_FILENO);
    const int failure = spawn.Start(program.string(), {program.string(), pipe}, pid_);
    ::close(to_child[0]);
    ::close(from_child[1]);
    // Stored even if the start failed, so that Stop closes them; the pid of -1 then makes it skip
    // the wait.
    to_child_ = to_child[1];
    from_child_ = from_child[0];
    if (failure != 0) {
        pid_ = -1;
        error = "cannot start " + program.string();
        return false;
    }
    const std::string greeting = ReadLine(kConnectMilliseconds);
    // A timeout gives an empty greeting and fails too. The child is left to Stop in either case.
    if (greeting != "ready")
        error = "observer: " + greeting;
    return greeting == "ready";
}

std::string ObserverProcess::Ask(const std::string& request) {
    if (to_child_ < 0)
        return "";
    // The request must not contain a newline: the child would take it for two requests and later
    // answers would be out of step.
    const std::string line = request + "\n";
    if (::write(to_child_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        return "";
    }
    return ReadLine(kAnswerMilliseconds);
}

void ObserverProcess::Stop() {
    if (to_child_ >= 0)
        ::close(to_child_);
    if (from_child_ >= 0)
        ::close(from_child_);
    // Makes a second call harmless, such as the destructor's after an explicit Stop.
    to_child_ = from_child_ = -1;
    if (pid_ <= 0)
        return;
    // waitpid with WNOHANG returns 0 while the child still runs, so this looks up to 250 times, 20
    // ms apart. After the kill, a blocking waitpid collects the child so that no zombie remains.
    for (int waited = 0; waited < 5000; waited += 20) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::string ObserverProcess::ReadLine(int milliseconds) {
    // The deadline is fixed once, so an answer arriving in small pieces does not extend the limit.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (true) {
        const size_t end = buffered_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return "";
        pollfd ready{from_child_, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            return "";
        char chunk[512];
        const ssize_t got = ::read(from_child_, chunk, sizeof chunk);
        if (got <= 0)
            return "";
        buffered_.append(chunk, static_cast<size_t>(got));
    }
}

}  // namespace quivan::slidelink
