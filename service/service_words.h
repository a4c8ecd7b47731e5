// The startup program's command line: only the first argument is looked at, without regard
// to case. "install" and "uninstall" set up or remove the start at log-on; anything else, or
// nothing, runs the program.
#pragma once

#include <string>
#include <vector>

namespace quivan::service {

enum class ServiceWord { kRun, kInstall, kUninstall };

ServiceWord ParseServiceWord(const std::vector<std::string>& arguments);

}  // namespace quivan::service
