/*
 * Starts a program with its standard output and standard error going to one file, follows it with
 * waitpid and reads the file back to see what it wrote. Start sets pid_ and clears ended_;
 * WaitForExit and End reap the child and set ended_, after which status_ holds its final wait
 * status. The const methods only look, so a child that HasEnded reports as ended may still have to
 * be reaped. RunToEnd takes one command through the whole course.
 */
#include "testing/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/linux/process_spawn.h"

extern char** environ;

namespace quivan::testing {

namespace {

std::string NameOf(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

}  // namespace

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& set,
                                          const std::vector<std::string>& drop) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        const std::string name = NameOf(variable);
        bool keep = true;
        for (const std::string& dropped : drop)
            keep = keep && name != dropped;
        // With PATH=/x in set, an inherited PATH=/usr/bin is left out here and PATH=/x is appended
        // after the loop.
        for (const std::string& replacement : set)
            keep = keep && name != NameOf(replacement);
        if (keep)
            environment.push_back(variable);
    }
    environment.insert(environment.end(), set.begin(), set.end());
    return environment;
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
    }
    if (own_output_)
        unlink(output_.c_str());
}

bool ChildProcess::Start(const std::vector<std::string>& words, const Options& options,
                         std::string* why) {
    auto fail = [&](std::string text) {
        if (why)
            *why = std::move(text);
        return false;
    };
    if (words.empty())
        return fail("no program");
    if (own_output_)
        unlink(output_.c_str());
    own_output_ = false;
    if (options.output.empty()) {
        std::string name =
            (std::filesystem::temp_directory_path() / "quivan-child-XXXXXX").string();
        // mkstemp writes the final name over the X's, hence the writable buffer; the descriptor is
        // closed because the child opens the file by its path.
        const int made = mkstemp(name.data());
        if (made < 0)
            return fail("cannot create the output file");
        close(made);
        output_ = name;
        own_output_ = true;
    } else {
        output_ = options.output;
    }

    ProcessSpawn spawn;
    // O_APPEND keeps what a file named in options.output already holds, so Output returns that as
    // well.
    spawn.Open(0, options.input, O_RDONLY | O_NOCTTY)
        .Open(1, output_.string(), O_WRONLY | O_CREAT | O_APPEND, 0600)
        .Duplicate(1, 2)
        .Environment(options.environment ? *options.environment : ChildEnvironment({}));
    if (options.search_path)
        spawn.SearchPath();
    const int result = spawn.Start(words[0], words, pid_);
    ended_ = false;
    status_ = 0;
    if (result != 0) {
        // -1 fails the pid_ > 0 checks that guard the signals and waits; passed to kill, it would
        // address every process this one may signal.
        pid_ = -1;
        return fail("cannot start " + words[0] + ": " + std::strerror(result));
    }
    return true;
}

bool ChildProcess::IsRunning() {
    // A zero time-out still polls once, which reaps a child that has ended and brings ended_ up to
    // date.
    WaitForExit(std::chrono::milliseconds(0));
    return pid_ > 0 && !ended_;
}

bool ChildProcess::HasEnded() const {
    if (ended_)
        return true;
    if (pid_ <= 0)
        return false;
    siginfo_t info{};
    // WNOWAIT leaves the child to be reaped by WaitForExit. With WNOHANG, waitid also returns 0
    // when nothing has ended; si_pid then stays 0, so it is compared with pid_.
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid_;
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!ended_ && pid_ > 0) {
        if (waitpid(pid_, &status_, WNOHANG) == pid_) {
            ended_ = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended_ && WIFEXITED(status_))
        return WEXITSTATUS(status_);
    return std::nullopt;
}

std::optional<int> ChildProcess::Stop(int signal, std::chrono::milliseconds timeout) {
    // IsRunning has just polled, so a pid that is already reaped, and may belong to another
    // process, gets no signal.
    if (IsRunning())
        kill(pid_, signal);
    return WaitForExit(timeout);
}

void ChildProcess::End(std::chrono::milliseconds grace) {
    // A child that SIGTERM killed has no exit code, so Stop returns nothing for it; ended_ tells
    // it from one that is still running and needs SIGKILL.
    if (Stop(SIGTERM, grace) || ended_ || pid_ <= 0)
        return;
    kill(pid_, SIGKILL);
    if (waitpid(pid_, &status_, 0) == pid_)
        ended_ = true;
}

std::string ChildProcess::Output() const {
    std::ifstream file(output_, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    if (ended_ && WIFSIGNALED(status_))
        text << "\n[ended by signal " << WTERMSIG(status_) << "]";
    return text.str();
}

bool ChildProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Whether it has ended is asked before the output is read: what an ended child wrote
        // is all there is.
        const bool ended = HasEnded();
        if (Output().find(text) != std::string::npos)
            return true;
        if (ended || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int ChildProcess::CountInOutput(const std::string& text) const {
    const std::string output = Output();
    int count = 0;
    // The search moves on by one character, so overlapping matches count: "aa" is found 3 times in
    // "aaaa".
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
        ++count;
    return count;
}

CommandResult RunToEnd(const std::vector<std::string>& words, const ChildProcess::Options& options,
                       std::chrono::milliseconds timeout) {
    CommandResult result;
    ChildProcess child;
    std::string why;
    if (!child.Start(words, options, &why)) {
        result.output = why;
        return result;
    }
    const std::optional<int> code = child.WaitForExit(timeout);
    // There is no code after a time-out or after a death by signal; in the second case the child
    // is already reaped and End returns without signalling.
    if (!code)
        child.End();
    result.exit_code = code.value_or(-1);
    result.output = child.Output();
    return result;
}

}  // namespace quivan::testing
