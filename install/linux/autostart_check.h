// The startup program's side of the component checks on Linux: the desktop session starts it
// at log-on through its autostart entry. The check finds the entry the session would use and
// tells whether it runs this startup program; it never writes one (the user's own entry is
// made by the startup program's word "install", the system's comes with the package).
#pragma once

#include <filesystem>

namespace quivan::install {

// 0 when the entry runs `program`; ENOENT when there is none (or it is hidden, or names no
// program); ENOEXEC when it runs another program; the errno of the check when `program`
// cannot be run. Every outcome is logged.
int CheckAutostartEntry(const std::filesystem::path& program);

}  // namespace quivan::install
