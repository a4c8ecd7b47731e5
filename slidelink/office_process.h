// OfficeProcess: a LibreOffice for tests, headless or on a given X display, with a private user
// profile, accepting UNO connections on named pipes. It runs in a process group of its own, is
// killed by the system should the test process die first, and leaves no socket files behind.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace quivan::slidelink {

class OfficeProcess {
public:
    OfficeProcess() = default;
    ~OfficeProcess() { Stop(0); }
    OfficeProcess(const OfficeProcess&) = delete;
    OfficeProcess& operator=(const OfficeProcess&) = delete;

    // Shows the office's windows on the X display (":N") with its plain X11 toolkit instead of
    // running it headless (a headless office cannot show a slide show full screen). Before
    // Start.
    void UseDisplay(std::string display) { display_ = std::move(display); }
    // Starts soffice with its profile and log under root and waits (bounded) until it accepts
    // on each of the pipes; false (with a reason) on failure.
    bool Start(const std::filesystem::path& root, const std::vector<std::string>& pipe_names,
               std::string& error);
    // Waits up to the given time for the office and its helpers to end by themselves (after it
    // was asked to terminate), then ends its whole process group. True when nothing is left.
    bool Stop(int wait_milliseconds = 10000);

private:
    bool Launch(std::string& error);
    // Reaps ended members of the groups; relaunches the office when it asked for a restart.
    void Reap();
    bool GroupAlive();
    void SignalGroups(int signal);
    bool WaitForGroup(int milliseconds);
    void RemoveStaleSockets();

    std::string display_;
    std::vector<std::string> args_;
    std::vector<std::string> environment_;
    std::vector<std::string> pipe_names_;
    std::set<std::string> sockets_before_;
    std::vector<pid_t> groups_;  // one process group per launch, named by its first process
    pid_t launched_ = -1;        // the latest launch
    bool exited_ = true;
    int restarts_ = 0;
};

}  // namespace quivan::slidelink
