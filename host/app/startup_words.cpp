/*
 * Walks the arguments once, left to right, and returns at the first action word, so {"min",
 * "install", "x"} gives kInstall with minimised set and "x" never stored.
 */
#include "host/app/startup_words.h"

namespace quivan {

StartupWords ParseStartupWords(const std::vector<std::string>& arguments) {
    StartupWords words;
    for (const std::string& argument : arguments) {
        if (argument == "install") {
            words.action = StartupAction::kInstall;
            return words;
        }
        if (argument == "uninstall") {
            words.action = StartupAction::kUninstall;
            return words;
        }
        if (argument == "min") {
            words.minimised = true;
        } else {
            words.remaining.push_back(argument);
        }
    }
    return words;
}

}  // namespace quivan
