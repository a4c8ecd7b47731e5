// Runs the real QuivanHost for an end-to-end test: from a private copy of the built program
// tree (so profile files and other state never collide), or an installed host where it
// stands, on ports of its own, with its log captured to a file.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/child_process.h"
#include "testing/free_port.h"
#include "testing/temp_folder.h"

namespace quivan::testing {

class HostProcess {
public:
    // Runs a private copy of the built program tree.
    HostProcess();
    // Runs `program` where it stands (an installed host), with `prefix` in front of it on the
    // command line (a program that runs it as another user, for instance); the log and the
    // test's files go to a private folder.
    HostProcess(std::filesystem::path program, std::vector<std::string> prefix);
    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    // The private folder: the program tree the host runs from (in bin/, for a copy of the
    // built tree) and the log; a test may put files there before Start.
    const std::filesystem::path& Directory() const { return directory_.Path(); }
    uint16_t PortBase() const { return port_base_; }
    // Sets a variable of the host's environment (which is otherwise this process's own);
    // takes effect at the next Start.
    void SetEnvironment(const std::string& name, const std::string& value);
    pid_t Pid() const { return child_.Pid(); }

    // Starts the host --headless --no-power --port-base N plus arguments; true once it
    // listens.
    bool Start(const std::vector<std::string>& arguments = {},
               std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // As Start, with a pseudo-terminal as the host's standard input, so that the host can ask
    // questions there and the test answers them with Type.
    bool StartWithTerminal(const std::vector<std::string>& arguments = {});
    // Types text on the host's terminal.
    bool Type(const std::string& text);
    // Sends SIGTERM and returns the exit code (-1 when it did not end in time or died of a
    // signal).
    int Stop(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits for the process to end by itself; its exit code or -1.
    int WaitForExit(std::chrono::milliseconds timeout);
    bool IsRunning();

    std::string Log() const;
    // True once the log holds text; false after the time-out, or as soon as the host has
    // ended without writing it.
    bool WaitForLog(const std::string& text,
                    std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    bool Spawn(const std::vector<std::string>& arguments, const std::string& input,
               std::chrono::milliseconds timeout);

    TempFolder directory_{"quivan-host"};
    std::filesystem::path program_;
    std::vector<std::string> prefix_;
    std::vector<std::string> extra_environment_;  // NAME=value, over the inherited ones
    int terminal_ = -1;                           // the pseudo-terminal's controlling side
    uint16_t port_base_;
    ChildProcess child_;
};

}  // namespace quivan::testing
