// Opens the program of a well-known role on Linux: each role has a fixed list of programs,
// looked up by name in the directories of PATH and started directly (no shell), in a session
// of their own, with standard input and output on /dev/null. The file manager falls back to
// xdg-open on "/", which opens the desktop's own choice.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_actions.h"

namespace quivan {

// One program that can fill a role: the name looked up on PATH and its fixed arguments.
struct ProgramCandidate {
    const char* name;
    std::vector<const char*> arguments;
};

// The programs of a role, tried in order.
const std::vector<ProgramCandidate>& ProgramsForRole(ProgramRole role);

// The absolute path of an executable file called `name` in the first directory of
// `path_list` (a PATH value) that holds one; relative and empty entries are skipped.
std::optional<std::string> FindOnPath(const std::string& name, const std::string& path_list);

class ProgramLauncher {
public:
    ProgramLauncher() = default;
    // Programs still running are left running.
    ~ProgramLauncher();
    ProgramLauncher(const ProgramLauncher&) = delete;
    ProgramLauncher& operator=(const ProgramLauncher&) = delete;

    // Starts the first program of the role found on $PATH; false when none is found or it
    // cannot be started.
    bool Launch(ProgramRole role);

private:
    bool Spawn(const std::string& path, const ProgramCandidate& candidate);
    void ReapFinished();

    std::mutex mutex_;
    std::vector<pid_t> children_;
};

}  // namespace quivan
