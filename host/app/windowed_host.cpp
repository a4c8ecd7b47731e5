#include "host/app/windowed_host.h"

#include <cstdlib>
#include <mutex>

#include "base/host_files.h"
#include "base/log.h"
#include "base/program_dir.h"
#include "base/shared_library.h"
#include "host/app/single_instance_start.h"
#include "host/controls/adb_programs.h"
#include "host/controls/confirm_dialog.h"
#include "host/controls/install_client_dialog.h"
#include "host/controls/install_wifi_dialog.h"
#include "host/controls/webagent_library.h"
#include "host/language/ui_language.h"
#include "host/shell/main_window.h"
#include "host/shell/settings_dialog_model.h"

// The long-lived threads of the host and what stops each of them, in the order the orderly
// quit stops them (nothing they use is freed before they are joined):
//   show-up waiter   ShowUpWaiter::Stop        the single-instance port's CancelWait
//   address watcher  HostApplication::Stop     the address watch port's Cancel
//   receive pump     HostApplication::Stop     shutdown of the datagram socket
//   dispatcher       HostApplication::Stop     its stop flag and the packet-available event
//   confirmation     HostApplication::Stop     the question port's CancelQuestions
//   update server    HostApplication::Stop     shutdown of its listening socket
//   feature channels and their quit monitors, the Bluetooth accept loop: stopped by
//                    HostApplication::Stop with the features that own them
// The threads that serve phones never wait for a message box: the UI thread shows it while
// they go on. The confirmation thread waits for its question (and a thread may wait for a
// box with WaitForMessage); those waits are ended first (cancel_dialogs), since the UI thread
// that would show them is the one that joins the threads.

namespace quivan {

namespace {

// The status goes to the window and to the log.
class StatusFanOut : public StatusView {
public:
    explicit StatusFanOut(StatusView& window) : window_(window) {}
    void ShowStatus(const StatusTexts& texts,
                    const std::array<bool, kStatusFieldCount>& changed) override {
        window_.ShowStatus(texts, changed);
        log_.ShowStatus(texts, changed);
    }

private:
    StatusView& window_;
    StatusLogView log_;
};

// The install over USB, modal on the main window.
void InstallOverUsb(WindowUi& ui, HostApplication& app, ProcessPort& processes) {
    InstallClientSettings settings;
    settings.adb_programs = ui.adb_programs;
    settings.package = AndroidFile(app.Options().program_directory, "QuivanPortable.apk");
    settings.app_package_name = QUIVAN_PHONE_APP_PACKAGE;
    settings.adb_server_port = AdbServerPort(std::getenv("ANDROID_ADB_SERVER_PORT"));
    settings.server_answers = [](uint16_t port) {
        return AdbServerAnswers(port, std::chrono::seconds(2));
    };
    Log("install over USB: opened (adb server port %u)", settings.adb_server_port);
    CInstallClientdlg dialog(*ui.output_dialog, processes, app.Language(), std::move(settings));
    dialog.RunModal();
}

// The install over Wi-Fi: its popup on the main window, the package server of webagent and
// the platform's QR code library, both beside the program.
void InstallOverWifi(WindowUi& ui, HostApplication& app, const ControlFonts& fonts) {
    std::unique_ptr<PopupWindowPort> popup = ui.popups->CreatePopup();
    WebagentLibrary server(SharedLibrary::BesideProgram(kWebagentLibraryName));
    std::unique_ptr<QrCodeLibrary> qr_codes = ui.qr_codes();
    Log("install over Wi-Fi: opened");
    CInstallviawifiDlg dialog(
        {*popup, ui.pictures, server, *qr_codes, [&app] { return app.LocalAddressText(); },
         PackageServerFirstPort(app.Options().port_base)},
        app.Language(), fonts);
    dialog.RunModal();
}

}  // namespace

int RunWindowedHost(const HostOptions& options, bool minimised, const HostPlatform& platform,
                    WindowUi& ui, SingleInstancePort& instance) {
    if (!EnsureSingleInstance(instance, minimised, platform.messages))
        return 0;

    HostApplication app(options, platform, ui.quit_loop);
    MainWindow window(
        MainWindowPorts{ui.window, ui.tray, ui.pictures, platform.messages, ui.about, ui.opener},
        app.Language(), ConfiguredMakerAddresses(), ui.quit_loop);
    if (ui.settings_dialog && ui.settings_store) {
        window.SetSettingsAction([&ui, &app, &platform] {
            const LocalePasswordCodec codec;
            SettingsDialogModel model({app.Profile(), *ui.settings_store, platform.messages, codec},
                                      app.Language());
            Log("settings: %s", ui.settings_dialog->RunModal(model) ? "OK" : "cancelled");
        });
    }
    const ControlFonts popup_fonts{ChooseUiLanguage(UiLanguageIdFromEnvironment()), false};
    std::function<void()> over_usb;
    std::function<void()> over_wifi;
    if (ui.output_dialog && platform.processes) {
        over_usb = [&ui, &app, &platform] { InstallOverUsb(ui, app, *platform.processes); };
    }
    if (ui.popups && ui.qr_codes) {
        over_wifi = [&ui, &app, popup_fonts] { InstallOverWifi(ui, app, popup_fonts); };
    }
    window.SetInstallActions(std::move(over_usb), std::move(over_wifi));
    StatusFanOut status_view(window);
    app.SetStatusView(&status_view);
    // Language file, profile, transports and the worker threads.
    if (!app.Start()) {
        ui.cancel_dialogs();
        app.Stop();
        app.Status().SetView(nullptr);
        return 0;
    }
    window.Build(DescribeThisComputer(
        platform.system, platform.os_version, UiLanguageIdFromEnvironment(), app.GamepadAvailable(),
        options.program_directory.empty() ? ProgramDirectory() : options.program_directory));
    // The connection confirmation asks through the popup, top-most in the screen's centre.
    if (ui.popups && ui.set_question_popup) {
        ui.set_question_popup([&ui, fonts = popup_fonts](const YesNoTexts& texts) {
            std::unique_ptr<PopupWindowPort> popup = ui.popups->CreatePopup();
            CConfirmDlg dialog(*popup, ui.pictures, fonts);
            dialog.SetTitle(texts.title);
            dialog.SetMessage(texts.message);
            dialog.SetOkText(texts.yes);
            dialog.SetCancelText(texts.no);
            return dialog.RunModal(PopupPlacement::kTopMostScreenCentre) == kConfirmOk;
        });
    }
    ShowUpWaiter show_up_waiter(instance, [&window] { window.OnShowUpSignal(); });
    show_up_waiter.Start();
    window.ShowAtStart(minimised);
    Log("main window: up");

    ui.run_loop();

    Log("stopping");
    ui.cancel_dialogs();
    if (ui.set_question_popup)
        ui.set_question_popup(nullptr);
    show_up_waiter.Stop();
    app.Stop();
    app.Status().SetView(nullptr);
    return 0;
}

}  // namespace quivan
