/*
 * Finds the autostart entry, reads which program it names and compares that with the given path.
 * The checks run from entry to program name, path and execute permission, so the returned code
 * tells the first one that failed. Each exit logs its reason before returning.
 */
#include "install/linux/autostart_check.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/host_files.h"
#include "base/log.h"
#include "base/regular_file.h"
#include "service/linux/autostart_entry.h"

namespace quivan::install {

namespace fs = std::filesystem;

namespace {

std::string FolderList() {
    std::string list;
    for (const fs::path& folder : service::AutostartFolders())
        list += (list.empty() ? "" : ", ") + folder.string();
    return list;
}

}  // namespace

int CheckAutostartEntry(const fs::path& program) {
    // Only chooses the wording of the log line; a missing entry gives ENOENT either way.
    const bool packaged = IsPackagedProgram(program.parent_path());
    const std::optional<fs::path> entry = service::FindAutostartEntry();
    if (!entry) {
        if (packaged) {
            Log("install: the package's autostart entry %s is missing from %s; the host does "
                "not start at log-on",
                service::kAutostartEntryName, FolderList().c_str());
        } else {
            Log("install: no autostart entry %s in %s; the host does not start at log-on (\"%s "
                "install\" adds one for this user)",
                service::kAutostartEntryName, FolderList().c_str(), program.c_str());
        }
        return ENOENT;
    }
    const auto bytes = ReadWholeFile(*entry);
    // A file that cannot be read ends up like an entry naming no program: both leave `runs` empty
    // and give ENOENT.
    const std::optional<fs::path> runs =
        bytes ? service::AutostartEntryProgram(std::string(bytes->begin(), bytes->end()))
              : std::nullopt;
    if (!runs) {
        Log("install: the autostart entry %s is hidden or names no program", entry->c_str());
        return ENOENT;
    }
    // The comparison is on the text alone: "tree/./X" equals "tree/X", but a symbolic link to the
    // same file counts as another program.
    if (runs->lexically_normal() != program.lexically_normal()) {
        Log("install: the autostart entry %s starts %s, not %s", entry->c_str(), runs->c_str(),
            program.c_str());
        return ENOEXEC;
    }
    if (access(program.c_str(), X_OK) != 0) {
        // Kept before logging, since later calls may overwrite errno and the code is still to be
        // returned.
        const int error = errno;
        Log("install: the autostart entry %s starts %s, which cannot be run (%s)", entry->c_str(),
            program.c_str(), std::strerror(error));
        return error;
    }
    Log("install: %s starts %s at log-on", entry->c_str(), program.c_str());
    return 0;
}

}  // namespace quivan::install
