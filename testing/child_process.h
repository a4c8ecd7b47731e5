// For tests: one program started as a child process, its standard output and standard error
// collected in a file, and its end waited for (POSIX).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/commands.h"

namespace quivan::testing {

// This process's environment with the variables named in drop removed and the entries of set
// ("NAME=value") in place of the inherited ones of the same name.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& set,
                                          const std::vector<std::string>& drop = {});

class ChildProcess {
public:
    ChildProcess() = default;
    // A child still running is killed and waited for; an output file of its own is removed.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    struct Options {
        // Replaces this process's environment when given (see ChildEnvironment).
        std::optional<std::vector<std::string>> environment;
        // Where standard input comes from.
        std::string input = "/dev/null";
        // The file standard output and standard error are appended to; empty: a temporary
        // file of the child's own.
        std::filesystem::path output;
        // The program is looked up in PATH when its name holds no slash.
        bool search_path = false;
    };

    // Starts words[0] with the other words as its arguments. False (with why set) when it
    // could not be started.
    bool Start(const std::vector<std::string>& words, const Options& options,
               std::string* why = nullptr);
    bool Start(const std::vector<std::string>& words) { return Start(words, Options{}); }

    pid_t Pid() const { return pid_; }
    bool IsRunning();
    // True once the child has ended (it is not reaped here).
    bool HasEnded() const;
    // The exit code once the child has ended within the time-out; nothing while it runs, or
    // when a signal ended it (Output then names the signal).
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    // Sends signal (when it runs), then waits as WaitForExit.
    std::optional<int> Stop(int signal, std::chrono::milliseconds timeout);
    // SIGTERM, and SIGKILL when the child has not ended within grace; it is reaped either way.
    void End(std::chrono::milliseconds grace = std::chrono::seconds(2));

    // Everything the child wrote so far.
    std::string Output() const;
    // True once the output holds text; false after the time-out, or as soon as the child has
    // ended without writing it.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) const;
    // How often text stands in the output.
    int CountInOutput(const std::string& text) const;

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
    std::filesystem::path output_;
    bool own_output_ = false;
};

// Runs words[0] with the other words as its arguments to its end: its exit code (-1 when it
// could not be started, ended by a signal, or was still running after the time-out and was
// ended) and everything it wrote.
CommandResult RunToEnd(const std::vector<std::string>& words,
                       const ChildProcess::Options& options = {},
                       std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace quivan::testing
