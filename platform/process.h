// ProcessPort: starts another program of the host (the video renderer) and follows it until it
// ends. The program inherits the host's environment (its display among it) but none of the
// host's open handles.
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

class ProcessPort {
public:
    virtual ~ProcessPort() = default;
    // Starts `program` with `arguments` (the program's name is not among them); null and,
    // when `why` is given, a readable reason when it cannot be started.
    virtual std::unique_ptr<ChildProcess> Start(const std::filesystem::path& program,
                                                const std::vector<std::string>& arguments,
                                                std::string* why = nullptr) = 0;
};

}  // namespace quivan
