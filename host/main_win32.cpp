// QuivanHost on Windows: the connection layer, the dispatcher with admission, the profile,
// discovery and the feature channels over the Windows adapters, without a window (the
// window, tray, input, screen and device adapters come later: the commands that need them
// are logged and ignored, and the log says so). Ctrl+C or Ctrl+Break stops the host in order.
#include <cstdio>
#include <string>
#include <vector>

#include "base/log.h"
#include "host/app/host_application.h"
#include "host/app/host_options.h"
#include "platform/win32/console_question.h"
#include "platform/win32/console_termination.h"
#include "platform/win32/log_message_box.h"
#include "platform/win32/pending_adapters.h"
#include "platform/win32/win32_address_watch.h"
#include "platform/win32/win32_os_version.h"
#include "platform/win32/win32_system.h"

int main(int argc, char** argv) {
    using namespace quivan;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    ParsedHostOptions parsed = ParseHostOptions(arguments);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "QuivanHost: %s\n%s", parsed.error.c_str(), HostUsage());
        return 2;
    }
    if (parsed.show_help) {
        std::fputs(HostUsage(), stdout);
        return 0;
    }
    if (!parsed.options.headless) {
        Log("the main window and tray are not in this Windows build yet: running headless");
        parsed.options.headless = true;
    }

    WatchConsoleTermination();
    Win32System system;
    LogMessageBox messages;
    ConsoleQuestion question;
    Win32AddressWatch address_watch;
    if (!address_watch.IsOpen())
        Log("address watch: cannot create its events");
    Win32OsVersion os_version;
    PendingInput input;
    PendingHid hid;
    PendingSystemActions system_actions;
    PendingClipboard clipboard;
    PendingScreen screen;
    HostPlatform platform{system, messages, question,       address_watch, os_version,
                          input,  hid,      system_actions, clipboard,     screen};

    Log("component checks: skipped (this Windows build has no install.dll yet)");
    HostApplication app(parsed.options, platform, [] { RequestTermination(); });
    if (!app.Start())
        return 0;
    const int reason = WaitForTermination();
    if (reason != 0) {
        Log("console event %d: stopping", reason - 1);
    } else {
        Log("stopping");
    }
    app.Stop();
    Log("stopped");
    return 0;
}
