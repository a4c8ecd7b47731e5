// What the startup program's words "install" and "uninstall" do on Linux. A program tree
// puts or removes the user's own autostart entry, pointing at the startup program of the
// tree. An installed package has its entry in the system's autostart folder, owned by the
// package: the words only say so and change nothing. The result is the exit code (0 done,
// 1 failed); what happened is printed on standard output.
#pragma once

#include <filesystem>

namespace quivan::service {

int InstallAutostartEntry(const std::filesystem::path& program_directory);
int UninstallAutostartEntry(const std::filesystem::path& program_directory);

}  // namespace quivan::service
