// ObserverProcess: the office test's observer program (office_observer.cpp) run as a child
// process and asked one request per line, every answer awaited with a time limit.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace quivan::slidelink {

class ObserverProcess {
public:
    ObserverProcess() = default;
    ~ObserverProcess() { Stop(); }
    ObserverProcess(const ObserverProcess&) = delete;
    ObserverProcess& operator=(const ObserverProcess&) = delete;

    // Starts the program for the office on the pipe and waits until it is connected.
    bool Start(const std::filesystem::path& program, const std::string& pipe, std::string& error);
    // Sends one request and returns the answer line ("" when none came in time).
    std::string Ask(const std::string& request);
    // Closes its input (it ends then) and waits for it, killing it after 5 s.
    void Stop();

private:
    std::string ReadLine(int milliseconds);

    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    std::string buffered_;
};

}  // namespace quivan::slidelink
