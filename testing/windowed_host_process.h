// Runs the real QuivanHost with its window for an end-to-end test: from a private copy of the
// built program tree, on ports of its own, with a private runtime directory (where its
// single-instance lock lives) and the display the test gives; its log goes to a file.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace quivan::testing {

// A private copy of the program tree and a private runtime directory, shared by the host
// processes of one test.
class HostTree {
public:
    // name: how the folder's name begins (spaces and all).
    explicit HostTree(const std::string& name = "quivan-windowed");
    ~HostTree();
    HostTree(const HostTree&) = delete;
    HostTree& operator=(const HostTree&) = delete;

    const std::filesystem::path& Directory() const { return directory_.Path(); }
    std::filesystem::path Program() const { return directory_ / "bin" / "QuivanHost"; }
    std::filesystem::path RuntimeDirectory() const { return directory_ / "runtime"; }
    uint16_t PortBase() const { return port_base_; }

private:
    TempFolder directory_;
    uint16_t port_base_;
};

class WindowedHostProcess {
public:
    // display: the X display, or empty for none.
    WindowedHostProcess(const HostTree& tree, std::string display, std::string log_name);
    WindowedHostProcess(const WindowedHostProcess&) = delete;
    WindowedHostProcess& operator=(const WindowedHostProcess&) = delete;

    // Starts QuivanHost --port-base N plus arguments (no --headless); false when it could not
    // be spawned.
    bool Spawn(const std::vector<std::string>& arguments);
    // The exit code when it ends within timeout; -1 otherwise (or when killed by a signal).
    int WaitForExit(std::chrono::milliseconds timeout);
    bool IsRunning();
    // SIGTERM, then the exit code.
    int Stop(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    pid_t Pid() const { return child_.Pid(); }

    std::string Log() const;
    // True once the log holds text; false after the time-out, or as soon as the host has
    // ended without writing it.
    bool WaitForLog(const std::string& text,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // How often text stands in the log.
    int CountInLog(const std::string& text) const;

private:
    const HostTree& tree_;
    std::string display_;
    std::filesystem::path log_path_;
    ChildProcess child_;
};

}  // namespace quivan::testing
