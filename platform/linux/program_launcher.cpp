/*
 * Turns a role into a running program: Launch walks the role's candidates in order, FindOnPath
 * resolves each name against PATH, and Spawn starts the first that can be started. Spawn records
 * the process id in children_, and ReapFinished later collects those that have ended, on the next
 * Launch and on destruction. Both callers hold mutex_, which guards that list.
 */
#include "platform/linux/program_launcher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/log.h"
#include "platform/linux/process_spawn.h"

namespace quivan {

// The lists are built once, on first use, and live until the process ends, so the returned
// reference stays valid.
const std::vector<ProgramCandidate>& ProgramsForRole(ProgramRole role) {
    static const std::vector<ProgramCandidate> kFileManagers = {
        {"nautilus", {"/"}}, {"dolphin", {"/"}}, {"thunar", {"/"}},     {"nemo", {"/"}},
        {"caja", {"/"}},     {"pcmanfm", {"/"}}, {"pcmanfm-qt", {"/"}}, {"xdg-open", {"/"}},
    };
    static const std::vector<ProgramCandidate> kMediaPlayers = {
        {"vlc", {}},    {"totem", {}},    {"celluloid", {}},
        {"parole", {}}, {"smplayer", {}}, {"mpv", {"--player-operation-mode=pseudo-gui"}},
    };
    static const std::vector<ProgramCandidate> kSpreadsheets = {
        {"libreoffice", {"--calc"}},
        {"localc", {}},
        {"gnumeric", {}},
        {"calligrasheets", {}},
    };
    static const std::vector<ProgramCandidate> kCalculators = {
        {"gnome-calculator", {}}, {"kcalc", {}},         {"mate-calc", {}},
        {"galculator", {}},       {"qalculate-gtk", {}}, {"xcalc", {}},
    };
    switch (role) {
        case ProgramRole::kFileManager:
            return kFileManagers;
        case ProgramRole::kMediaPlayer:
            return kMediaPlayers;
        case ProgramRole::kSpreadsheet:
            return kSpreadsheets;
        case ProgramRole::kCalculator:
            break;
    }
    return kCalculators;
}

std::optional<std::string> FindOnPath(const std::string& name, const std::string& path_list) {
    if (name.empty() || name.find('/') != std::string::npos)
        return std::nullopt;
    size_t start = 0;
    // With "/usr/bin::/bin" (14 characters) start goes 0, 9, 10, 15: the empty middle entry is
    // skipped and 15 ends the loop. An empty list gets one pass, over an empty entry.
    while (start <= path_list.size()) {
        size_t end = path_list.find(':', start);
        if (end == std::string::npos)
            end = path_list.size();
        std::string directory = path_list.substr(start, end - start);
        start = end + 1;
        // An empty or relative entry would pick programs out of whatever the working
        // directory happens to be.
        if (directory.empty() || directory[0] != '/')
            continue;
        std::string candidate = directory + "/" + name;
        struct stat info {};
        // A directory can pass the X_OK check too, so the file type is tested as well. stat
        // follows symbolic links, so a link to a program counts.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

ProgramLauncher::~ProgramLauncher() {
    std::lock_guard lock(mutex_);
    ReapFinished();
}

bool ProgramLauncher::Launch(ProgramRole role) {
    const char* path_variable = std::getenv("PATH");
    // An unset PATH becomes an empty list, in which nothing is found.
    const std::string path_list = path_variable ? path_variable : "";
    std::lock_guard lock(mutex_);
    ReapFinished();
    for (const ProgramCandidate& candidate : ProgramsForRole(role)) {
        auto path = FindOnPath(candidate.name, path_list);
        if (!path)
            continue;
        // A program that is found but fails to start does not end the search; the next candidate
        // gets its turn.
        if (Spawn(*path, candidate))
            return true;
    }
    return false;
}

bool ProgramLauncher::Spawn(const std::string& path, const ProgramCandidate& candidate) {
    std::vector<std::string> words = {candidate.name};
    words.insert(words.end(), candidate.arguments.begin(), candidate.arguments.end());
    // The program lives on its own, with no descriptor of the host (its sockets among them).
    ProcessSpawn spawn;
    // Descriptor 1 must be open before it is copied to 2, and CloseFrom spares all three.
    spawn.Open(0, "/dev/null", O_RDONLY)
        .Open(1, "/dev/null", O_WRONLY)
        .Duplicate(1, 2)
        .CloseFrom(3)
        .DefaultSignals()
        .NewSession();
    pid_t pid = -1;
    const int result = spawn.Start(path, std::move(words), pid);
    if (result != 0) {
        // Start returns the error number, so the text comes from result, not from errno.
        Log("system: cannot start %s: %s", path.c_str(), std::strerror(result));
        return false;
    }
    Log("system: started %s (process %d)", path.c_str(), static_cast<int>(pid));
    children_.push_back(pid);
    return true;
}

void ProgramLauncher::ReapFinished() {
    // With WNOHANG waitpid gives 0 while a program runs, so its id stays. The id itself (just
    // collected) or -1 (nothing to wait for) drops the entry. Asking by id leaves the process's
    // other children alone.
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                    children_.end());
}

}  // namespace quivan
