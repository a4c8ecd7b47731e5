// QuivanHost: the PC side of the phone remote control.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/host_files.h"
#include "base/log.h"
#include "base/program_dir.h"
#include "base/shared_library.h"
#include "host/app/component_words.h"
#include "host/app/host_application.h"
#include "host/app/single_instance_start.h"
#include "host/app/startup_words.h"
#include "host/app/windowed_host.h"
#include "host/controls/png_resources.h"
#include "host/controls/qrforge_library.h"
#include "host/dispatch/virtual_hid_device.h"
#include "host/shell/system_description.h"
#include "install/component_exports.h"
#include "platform/linux/config_file_settings_store.h"
#include "platform/linux/headless_message_box.h"
#include "platform/linux/hidraw_device.h"
#include "platform/linux/linux_os_version.h"
#include "platform/linux/linux_system.h"
#include "platform/linux/linux_system_actions.h"
#include "platform/linux/netlink_address_watch.h"
#include "platform/linux/posix_process.h"
#include "platform/linux/posix_shared_objects.h"
#include "platform/linux/terminal_question.h"
#include "platform/linux/termination_signal.h"
#include "platform/linux/unix_single_instance.h"
#include "platform/linux/x11_clipboard.h"
#include "platform/linux/x11_screen.h"
#include "platform/linux/xtest_input.h"
#include "platform/null_input.h"
#include "platform/qt/display_check.h"
#include "platform/qt/qt_ui.h"

namespace {

// The threads of this process other than the calling one, by name (from /proc): the
// host's own carry the program's name; the toolkit names its own.
std::string ThreadsLeft() {
    std::error_code error;
    int count = 0;
    std::string names;
    const std::string self = std::to_string(gettid());
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().filename() == self)
            continue;
        std::ifstream comm(it->path() / "comm");
        std::string name;
        std::getline(comm, name);
        names += (count++ ? ", " : " (") + name;
    }
    return std::to_string(count) + (count ? names + ")" : "");
}

// The host with its window: the Qt application on this (the main) thread, and a thread that
// turns SIGINT and SIGTERM into the end of the UI loop (its stop signal: RequestTermination).
int RunWithWindow(quivan::QtUi& ui, const quivan::HostOptions& options, bool minimised,
                  const quivan::HostPlatform& platform, quivan::SingleInstancePort& instance) {
    using namespace quivan;
    std::thread termination_waiter([&ui] {
        if (int signal_number = WaitForTermination(); signal_number != 0) {
            Log("signal %d: stopping", signal_number);
        }
        ui.Quit();
    });
    WindowUi window_ui{
        ui.Window(), ui.Tray(),           ui.Pictures(),        ui.About(),
        ui.Opener(), [&ui] { ui.Run(); }, [&ui] { ui.Quit(); }, [&ui] { ui.CancelDialogs(); }};
    ConfigFileSettingsStore settings_store(UserConfigDirectory());
    window_ui.settings_dialog = &ui.SettingsDialog();
    window_ui.settings_store = &settings_store;
    window_ui.popups = &ui.Popups();
    window_ui.set_question_popup = [&ui](YesNoPopup popup) {
        ui.SetQuestionPopup(std::move(popup));
    };
    // adb from the Android folder beside the program, else Debian's (package adb).
    window_ui.output_dialog = &ui.OutputDialog();
    const std::filesystem::path directory =
        options.program_directory.empty() ? ProgramDirectory() : options.program_directory;
    window_ui.adb_programs = {AndroidFile(directory, "adb"),
                              "/usr/lib/android-sdk/platform-tools/adb", "/usr/bin/adb"};
    window_ui.qr_codes = [] {
        return std::make_unique<QrforgeLibrary>(
            SharedLibrary::BesideProgram(qr::kQrforgeLibraryName));
    };
    const int code = RunWindowedHost(options, minimised, platform, window_ui, instance);
    RequestTermination();
    termination_waiter.join();
    return code;
}

// The component checks through install.so beside the program. Linux has no test-signing
// mode: a 64-bit system tries the gamepad device once, as a Windows one without it does.
quivan::ComponentCheckParts ComponentChecks(quivan::MessageBoxPort& messages, bool minimised,
                                            bool is_64_bit, std::function<bool()> open_device) {
    using namespace quivan;
    const std::filesystem::path library =
        SharedLibrary::BesideProgram(install::kComponentLibraryName);
    return ComponentCheckParts{
        [library] { return LoadComponentLibrary(library); },
        library.filename().string(),
        u"QuivanServerService",
        messages,
        minimised,
        is_64_bit,
        [] { return false; },
        std::move(open_device),
        [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); }};
}

// "install": the component checks alone; their messages go to the log.
int RunInstall(bool minimised) {
    using namespace quivan;
    HeadlessMessageBox messages;
    LinuxOsVersion os_version;
    std::u16string description;
    bool is_64_bit = false;
    OsFlags flags;
    DescribeOperatingSystem(os_version, description, is_64_bit, flags);
    HidrawPort hid;
    VirtualHidDevice device;
    return RunInstallWord(
        ComponentChecks(messages, minimised, is_64_bit, [&] { return device.Open(hid); }));
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quivan;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // "install" and "uninstall" end the process once done; "min" starts in the tray.
    StartupWords words = ParseStartupWords(arguments);
    if (words.action == StartupAction::kInstall)
        return RunInstall(words.minimised);
    if (words.action == StartupAction::kUninstall) {
        return RunUninstallWord(SharedLibrary::BesideProgram(install::kComponentLibraryName));
    }
    ParsedHostOptions parsed = ParseHostOptions(words.remaining);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "QuivanHost: %s\n%s", parsed.error.c_str(), HostUsage());
        return 2;
    }
    if (parsed.show_help) {
        std::fputs(HostUsage(), stdout);
        return 0;
    }
    if (std::string reason; !parsed.options.headless && !CanShowWindows(reason)) {
        Log("%s: running headless", reason.c_str());
        parsed.options.headless = true;
    }

    BlockTerminationSignals();
    // With a window, message boxes and questions are the window's; without, the log's and
    // the terminal's.
    std::optional<QtUi> ui;
    if (!parsed.options.headless) {
        const std::filesystem::path directory = parsed.options.program_directory.empty()
                                                    ? ProgramDirectory()
                                                    : parsed.options.program_directory;
        ui.emplace(argc, argv, directory / "res",
                   [](int id) { return std::string(PngResourceName(id)); });
    }
    LinuxSystem system;
    HeadlessMessageBox messages;
    TerminalQuestion question;
    NetlinkAddressWatch address_watch;
    LinuxOsVersion os_version;
    std::unique_ptr<XTestInput> x_input = XTestInput::Open();
    if (!x_input)
        Log("input: cannot open the X display; phone input will be ignored");
    NullInput no_input;
    HidrawPort hid;
    LinuxSystemActions system_actions;
    X11Clipboard clipboard;  // on $DISPLAY, connected when text is pasted
    // On $DISPLAY; without a display every call fails and a screen stream ends at once.
    X11Screen screen;
    if (!screen.IsOpen())
        Log("screen: cannot open the X display; screen streams will end");
    // The video renderer: its shared objects and its process (glview, on $DISPLAY).
    PosixSharedObjects shared_objects;
    PosixProcessPort processes;
    UnixSingleInstance instance(parsed.options.port_base);
    HostPlatform platform{system,
                          ui ? ui->Messages() : static_cast<MessageBoxPort&>(messages),
                          ui ? ui->Question() : static_cast<ConfirmationQuestionPort&>(question),
                          address_watch,
                          os_version,
                          x_input ? static_cast<InputPort&>(*x_input) : no_input,
                          hid,
                          system_actions,
                          clipboard,
                          screen};
    platform.shared_objects = &shared_objects;
    platform.processes = &processes;
    const bool minimised = words.minimised;
    platform.verify_components = [&platform, minimised](bool is_64_bit,
                                                        const std::function<bool()>& open_device) {
        VerifyComponents(ComponentChecks(platform.messages, minimised, is_64_bit, open_device));
    };
    if (!parsed.options.headless) {
        int code = RunWithWindow(*ui, parsed.options, words.minimised, platform, instance);
        ui.reset();
        Log("stopped; threads left besides the main one: %s", ThreadsLeft().c_str());
        return code;
    }
    if (!EnsureSingleInstance(instance, words.minimised, messages))
        return 0;
    HostApplication app(parsed.options, platform, [] { RequestTermination(); });
    if (!app.Start())
        return 0;
    ShowUpWaiter show_up_waiter(instance, [] {
        Log("show-up: another start asked for the window; this host runs without one");
    });
    show_up_waiter.Start();
    int signal_number = WaitForTermination();
    if (signal_number != 0) {
        Log("signal %d: stopping", signal_number);
    } else {
        Log("stopping");
    }
    show_up_waiter.Stop();
    app.Stop();
    Log("stopped; threads left besides the main one: %s", ThreadsLeft().c_str());
    return 0;
}
