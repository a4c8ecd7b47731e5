// ProcessPort: starts another program of the host (the video renderer, the Android debug
// bridge) and follows it until it ends. The program inherits the host's environment (its
// display among it) but none of the host's open handles.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quivan {

// A started program. Releasing the object while the program still runs ends it first, so no
// child is left behind unwaited. WaitForExit may be called from several threads at once.
class ChildProcess {
public:
    virtual ~ChildProcess() = default;
    // The system's id of the process, for logs.
    virtual int Id() const = 0;
    // True once the program has ended, waiting at most `timeout` for it.
    virtual bool WaitForExit(std::chrono::milliseconds timeout) = 0;
    // Ends the program at once, without its cooperation, and waits for it to be gone.
    virtual void Kill() = 0;
};

// What a program started with StartWithOutput writes to its standard output and standard
// error, both into one pipe that the host reads as the output comes.
class ProcessOutput {
public:
    virtual ~ProcessOutput() = default;
    // Waits for output and reads at most capacity bytes of it: the count (> 0); 0 once the
    // output has ended (the program, and every program it left with the pipe, closed it); -1
    // after Cancel or on failure.
    virtual int Read(char* buffer, int capacity) = 0;
    // Wakes a Read in progress; it and every later Read return -1. Safe from any thread.
    virtual void Cancel() = 0;
};

struct ProcessWithOutput {
    std::unique_ptr<ChildProcess> process;
    std::unique_ptr<ProcessOutput> output;
};

class ProcessPort {
public:
    virtual ~ProcessPort() = default;
    // Starts `program` with `arguments` (the program's name is not among them); null and,
    // when `why` is given, a readable reason when it cannot be started.
    virtual std::unique_ptr<ChildProcess> Start(const std::filesystem::path& program,
                                                const std::vector<std::string>& arguments,
                                                std::string* why = nullptr) = 0;
    // As Start, with the program's standard output and standard error in the returned
    // output; both members null when it cannot be started.
    virtual ProcessWithOutput StartWithOutput(const std::filesystem::path& program,
                                              const std::vector<std::string>& arguments,
                                              std::string* why = nullptr) = 0;
};

}  // namespace quivan
