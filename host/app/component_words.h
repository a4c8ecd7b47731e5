// What the words "install" and "uninstall" do before the process ends with exit code 0.
#pragma once

#include <filesystem>

namespace quivan {

// "install": the component checks. They come with the component installer; until then the
// host says so in the log. Returns the exit code (0).
int RunInstallWord(bool minimised);

// "uninstall": loads the installer library from program_directory, calls its
// UninstallDriver export when the library and the export are there, frees the library.
// Returns the exit code (0 whether or not the call was made).
int RunUninstallWord(const std::filesystem::path& library);

}  // namespace quivan
