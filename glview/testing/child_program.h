// For tests: one program started with extra environment, its output collected in a file.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quivan {

class ChildProgram {
public:
    ChildProgram() = default;
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;
    // A program still running is killed and waited for.
    ~ChildProgram();

    // Starts `path` with no arguments; `environment` entries ("NAME=value") replace or add to
    // this process's environment.
    bool Start(const std::string& path, const std::vector<std::string>& environment,
               std::string* why);
    // The exit code once the program has ended within the time; nothing while it runs (or
    // when it died of a signal, which `Output` then names).
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    bool Running();
    // Everything the program wrote to standard output and standard error so far.
    std::string Output() const;

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
    std::string output_path_;
};

}  // namespace quivan
