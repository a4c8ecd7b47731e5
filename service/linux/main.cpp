// QuivanServerService on Linux: the program a desktop session runs at log-on (through its
// autostart entry). When the autostart setting is on it starts the host beside it with the
// word "min" in this session, then ends. A second run while one is starting does nothing; a
// host that runs already is left as it is (the new one, started with "min", ends silently).
//
//   QuivanServerService [install|uninstall] [-- HOST_ARGUMENTS...]
//
// "install" and "uninstall" put or remove the user's own autostart entry when the program
// runs from a program tree (an installed package has the system's entry). Arguments after
// "--" are given to the host after "min".
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/log.h"
#include "base/program_dir.h"
#include "platform/linux/config_file_settings_store.h"
#include "service/host_launch.h"
#include "service/linux/autostart_entry.h"
#include "service/linux/autostart_words.h"
#include "service/linux/detached_start.h"
#include "service/linux/launch_lock.h"
#include "service/service_words.h"

namespace {

constexpr char kHostProgramName[] = "QuivanHost";

}  // namespace

int main(int argc, char** argv) {
    using namespace quivan;
    using namespace quivan::service;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const std::filesystem::path directory = ProgramDirectory();
    switch (ParseServiceWord(arguments)) {
        case ServiceWord::kInstall:
            return InstallAutostartEntry(directory);
        case ServiceWord::kUninstall:
            return UninstallAutostartEntry(directory);
        case ServiceWord::kRun:
            break;
    }
    std::vector<std::string> host_arguments = {"min"};
    if (auto separator = std::find(arguments.begin(), arguments.end(), "--");
        separator != arguments.end()) {
        host_arguments.insert(host_arguments.end(), separator + 1, arguments.end());
    }

    // The same setting, read the same way, as the settings dialog shows.
    ConfigFileSettingsStore settings(UserConfigDirectory());
    const uint32_t autostart = settings.ReadAutoStartup();
    if (!LaunchAtLogOn(autostart)) {
        Log("autostart: the autostart setting is off (%s); the host is not started",
            settings.FilePath().c_str());
        return 0;
    }
    const std::filesystem::path host = directory / kHostProgramName;
    LaunchLock lock;
    // The session is this one: the desktop session runs this program.
    const LaunchPorts ports{
        [] { return std::optional<uint32_t>(0); },
        [&](uint32_t) {
            int error = 0;
            const pid_t pid = StartDetached(host, host_arguments, error);
            if (pid < 0) {
                Log("autostart: cannot start %s (%s)", host.c_str(), std::strerror(error));
                return false;
            }
            std::string words;
            for (const std::string& argument : host_arguments)
                words += " " + argument;
            Log("autostart: started %s%s (pid %d)", host.c_str(), words.c_str(), pid);
            return true;
        },
        [](std::chrono::milliseconds wait) {
            std::this_thread::sleep_for(wait);
            return true;
        }};
    const LaunchOutcome outcome = LaunchHost(lock, ports);
    switch (outcome.result) {
        case LaunchResult::kStarted:
            return 0;
        case LaunchResult::kAlreadyLaunching:
            Log("autostart: another launch of the host is in progress (%s); nothing to do",
                lock.Path().c_str());
            return 0;
        case LaunchResult::kGaveUp:
            Log("autostart: gave up after %d attempts", outcome.attempts);
            return 1;
    }
    return 1;
}
