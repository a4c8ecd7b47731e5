/*
 * Carries out the words "install" and "uninstall" and turns each outcome into a printed line and
 * an exit code. Both first ask whether the program is packaged, and if so only report the entry
 * found. Otherwise they work on the one file in the user's autostart folder, whose path must be
 * known before anything is touched.
 */
#include "service/linux/autostart_words.h"

#include <cstdio>
#include <string>
#include <system_error>

#include "base/atomic_file.h"
#include "base/host_files.h"
#include "service/linux/autostart_entry.h"

namespace quivan::service {

namespace fs = std::filesystem;

namespace {

// The package's entry, as the session would find it.
int ReportPackagedEntry(const fs::path& program) {
    // The search begins in the user's folder, so the path printed may be an entry there that hides
    // the package's.
    const std::optional<fs::path> entry = FindAutostartEntry();
    if (!entry) {
        std::printf("No autostart entry %s is installed; reinstall the package\n",
                    kAutostartEntryName);
        return 1;
    }
    std::printf("The package starts %s at log-on through %s; nothing to change\n", program.c_str(),
                entry->c_str());
    return 0;
}

}  // namespace

int InstallAutostartEntry(const fs::path& program_directory) {
    const fs::path program = program_directory / kStartupProgramName;
    if (IsPackagedProgram(program_directory))
        return ReportPackagedEntry(program);
    const fs::path folder = UserAutostartFolder();
    if (folder.empty()) {
        std::printf("Cannot install the autostart entry: no configuration folder (HOME)\n");
        return 1;
    }
    std::error_code error;
    // The error is not looked at here: if the folder could not be made, the write below fails and
    // gives the reason.
    fs::create_directories(folder, error);
    const std::string text = AutostartEntryText(program);
    std::string why;
    if (!WriteFileAtomically(folder / kAutostartEntryName,
                             std::vector<uint8_t>(text.begin(), text.end()), &why)) {
        std::printf("Cannot install the autostart entry %s: %s\n",
                    (folder / kAutostartEntryName).c_str(), why.c_str());
        return 1;
    }
    std::printf("Autostart entry installed: %s starts %s at log-on\n",
                (folder / kAutostartEntryName).c_str(), program.c_str());
    return 0;
}

int UninstallAutostartEntry(const fs::path& program_directory) {
    const fs::path program = program_directory / kStartupProgramName;
    if (IsPackagedProgram(program_directory))
        return ReportPackagedEntry(program);
    const fs::path folder = UserAutostartFolder();
    if (folder.empty()) {
        std::printf("Cannot delete the autostart entry: no configuration folder (HOME)\n");
        return 1;
    }
    const fs::path entry = folder / kAutostartEntryName;
    std::error_code error;
    // remove returns false both for a failure and for a file that was not there; only the error
    // code tells them apart. A missing entry is already the wanted state, so uninstalling twice
    // gives 0 both times.
    if (!fs::remove(entry, error)) {
        if (error) {
            std::printf("Cannot delete the autostart entry %s: %s\n", entry.c_str(),
                        error.message().c_str());
            return 1;
        }
        std::printf("No autostart entry to delete: %s does not exist\n", entry.c_str());
        return 0;
    }
    std::printf("Autostart entry deleted: %s\n", entry.c_str());
    return 0;
}

}  // namespace quivan::service
