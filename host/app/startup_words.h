// The command-line words of the host: "install", "min" and "uninstall", taken in order.
// "min" sets the minimised start and goes on; "install" and "uninstall" end the process once
// they ran, so a "min" after them is never reached. Other arguments are left for the option
// parser.
#pragma once

#include <string>
#include <vector>

namespace quivan {

enum class StartupAction { kRun, kInstall, kUninstall };

struct StartupWords {
    StartupAction action = StartupAction::kRun;
    // Set by a "min" before the action word (or anywhere, for kRun).
    bool minimised = false;
    // The arguments that are not words, in order (for kRun; the rest are never looked at).
    std::vector<std::string> remaining;
};

StartupWords ParseStartupWords(const std::vector<std::string>& arguments);

}  // namespace quivan
