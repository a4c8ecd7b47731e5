// The XDG autostart entry that makes a desktop session run the startup program at log-on:
// "quivan-host-autostart.desktop" in an autostart folder. The user's own folder
// ($XDG_CONFIG_HOME/autostart) comes before the system's ($XDG_CONFIG_DIRS, /etc/xdg), and an
// entry there hides one of the same name in the system's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quivan::service {

inline constexpr char kAutostartEntryName[] = "quivan-host-autostart.desktop";
// The startup program's file name beside the host.
inline constexpr char kStartupProgramName[] = "QuivanServerService";

// The entry's text for a startup program at this absolute path. The session skips it while
// the program is not there (a removed package, a deleted tree).
std::string AutostartEntryText(const std::filesystem::path& program);

// The program an entry's text runs: the first word of its Exec line, unquoted. None when the
// entry is hidden (Hidden=true), has no Exec line or cannot be read that way.
std::optional<std::filesystem::path> AutostartEntryProgram(const std::string& text);

// The user's autostart folder; empty when the user's configuration folder is not known.
std::filesystem::path UserAutostartFolder();
// The autostart folders in the order the session reads them: the user's, then the system's.
std::vector<std::filesystem::path> AutostartFolders();

// The entry the session would use: the first folder's that holds one.
std::optional<std::filesystem::path> FindAutostartEntry();

}  // namespace quivan::service
