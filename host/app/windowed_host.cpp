#include "host/app/windowed_host.h"

#include <mutex>

#include "base/log.h"
#include "base/program_dir.h"
#include "host/app/single_instance_start.h"
#include "host/controls/confirm_dialog.h"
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
        const ControlFonts fonts{ChooseUiLanguage(UiLanguageIdFromEnvironment()), false};
        ui.set_question_popup([&ui, fonts](const YesNoTexts& texts) {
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
