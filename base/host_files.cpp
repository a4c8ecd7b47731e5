/*
 * Picks between the program's folder and the user's folders by one test, the marker file, made
 * afresh at each call. For a package, XdgHome finds the base folder and InUserFolder adds the part
 * below it.
 */
#include "base/host_files.h"

#include <cstdlib>
#include <system_error>

namespace quivan {

namespace fs = std::filesystem;

namespace {

// A value that does not start with a slash counts as unset, so relative/config falls through to
// HOME.
fs::path XdgHome(const char* variable, const char* below_home) {
    if (const char* value = std::getenv(variable); value && value[0] == '/')
        return value;
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
        return fs::path(home) / below_home;
    return {};
}

// Without the check an empty home would give the relative path Quivan/name, which depends on the
// working directory.
fs::path InUserFolder(const fs::path& home, const char* name) {
    return home.empty() ? fs::path() : home / "Quivan" / name;
}

}  // namespace

bool IsPackagedProgram(const fs::path& program_directory) {
    std::error_code error;
    // With an error_code the test returns false instead of throwing, so an unreadable folder
    // counts as a tree.
    return fs::is_regular_file(program_directory / kPackagedMarker, error);
}

fs::path UserConfigHome() {
    return XdgHome("XDG_CONFIG_HOME", ".config");
}

fs::path UserCacheHome() {
    return XdgHome("XDG_CACHE_HOME", ".cache");
}

fs::path UserDataHome() {
    return XdgHome("XDG_DATA_HOME", ".local/share");
}

fs::path ProfileFile(const fs::path& program_directory) {
    if (!IsPackagedProgram(program_directory))
        return program_directory / "profile";
    return InUserFolder(UserConfigHome(), "profile");
}

fs::path SlidePictureFolder(const fs::path& program_directory) {
    if (!IsPackagedProgram(program_directory))
        return program_directory / "ppt_pictures";
    return InUserFolder(UserCacheHome(), "ppt_pictures");
}

fs::path AndroidFile(const fs::path& program_directory, std::string_view name) {
    const fs::path beside = program_directory / "Android" / name;
    if (!IsPackagedProgram(program_directory))
        return beside;
    const fs::path folder = InUserFolder(UserDataHome(), "Android");
    std::error_code error;
    // Decided file by file: one name may come from the user's folder and another from beside the
    // program.
    if (!folder.empty() && fs::exists(folder / name, error))
        return folder / name;
    return beside;
}

}  // namespace quivan
