// QuivanHost: the PC side of the phone remote control.
#include <cstdio>
#include <string>
#include <vector>

#include "base/log.h"
#include "host/shell/host_application.h"
#include "platform/linux/headless_message_box.h"
#include "platform/linux/hidraw_device.h"
#include "platform/linux/linux_os_version.h"
#include "platform/linux/linux_system.h"
#include "platform/linux/linux_system_actions.h"
#include "platform/linux/netlink_address_watch.h"
#include "platform/linux/terminal_question.h"
#include "platform/linux/x11_clipboard.h"
#include "platform/linux/xtest_input.h"
#include "platform/null_input.h"
#include "platform/linux/termination_signal.h"

int main(int argc, char** argv) {
    using namespace quivan;
    std::vector<std::string> arguments(argv + 1, argv + argc);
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
        Log("this build has no window yet: running headless");
        parsed.options.headless = true;
    }

    BlockTerminationSignals();
    LinuxSystem system;
    HeadlessMessageBox messages;
    TerminalQuestion question;
    NetlinkAddressWatch address_watch;
    LinuxOsVersion os_version;
    std::unique_ptr<XTestInput> x_input = XTestInput::Open();
    if (!x_input) Log("input: cannot open the X display; phone input will be ignored");
    NullInput no_input;
    HidrawPort hid;
    LinuxSystemActions system_actions;
    X11Clipboard clipboard;  // on $DISPLAY, connected when text is pasted
    HostApplication app(parsed.options,
                        HostPlatform{system, messages, question, address_watch, os_version,
                                     x_input ? static_cast<InputPort&>(*x_input) : no_input, hid,
                                     system_actions, clipboard},
                        [] { RequestTermination(); });
    if (!app.Start()) return 0;
    int signal_number = WaitForTermination();
    if (signal_number != 0) {
        Log("signal %d: stopping", signal_number);
    } else {
        Log("stopping");
    }
    app.Stop();
    Log("stopped");
    return 0;
}
