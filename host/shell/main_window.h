// The main window: a fixed-size drawn window with this computer's details on the left, the
// connected phone's on the right and a row of buttons; it is the status model's view. Closing
// it hides it to the tray; the tray menu's Exit ends the program.
//
// Threads: the window's own work runs on the UI thread. ShowStatus (field updates) and
// RedrawMainWindow come from any thread; the field texts and the controls are guarded by one
// lock that painting and mouse routing take too, and a repaint asked from a worker is queued
// to the UI thread by the window port.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/controls/control_collection.h"
#include "host/controls/control_font.h"
#include "host/controls/image_control.h"
#include "host/language/language_file.h"
#include "host/shell/main_window_layout.h"
#include "host/shell/maker_addresses.h"
#include "host/status/status_model.h"
#include "platform/about_box.h"
#include "platform/canvas.h"
#include "platform/drawn_window.h"
#include "platform/os_version.h"
#include "platform/shell_open.h"
#include "platform/system.h"
#include "platform/tray.h"
#include "platform/ui.h"

namespace quivan {

struct MainWindowPorts {
    DrawnWindowPort& window;
    TrayPort& tray;
    PictureSource& pictures;
    MessageBoxPort& messages;
    AboutBoxPort& about;
    ShellOpenPort& opener;
};

// What the window shows about this computer, decided once when it is built.
struct MainWindowFacts {
    uint16_t ui_language_id = 0x0409;
    std::u16string host_name;
    std::u16string os_description;
    // The test-mode link is shown on 64-bit Windows only.
    bool is_64_bit_windows = false;
    bool pre_vista = false;
    bool gamepad_available = false;
    // Where "XBOX 360 Controller emulator" is looked for.
    std::filesystem::path program_directory;
};

// The dialogs of the settings, the two installs and the test-mode switch; each defaults to a
// log line until its dialog exists.
struct MainWindowActions {
    std::function<void()> settings;
    std::function<void()> install_over_usb;
    std::function<void()> install_over_wifi;
    std::function<void()> test_mode_switch;
};

// This computer's facts: its name, the system description and flags, the gamepad device.
MainWindowFacts DescribeThisComputer(SystemPort& system, OsVersionPort& os_version,
                                     uint16_t ui_language_id, bool gamepad_available,
                                     const std::filesystem::path& program_directory);

// The window title (and tray tip) by UI language.
std::u16string MainWindowTitle(uint16_t ui_language_id);
int MainWindowBackground(uint16_t ui_language_id);

// "%s : %s %s" of the version label, the version text and the "for" label, at most 255
// characters.
std::u16string AboutVersionLine(const LanguageFile& language);
// What a click on an about-box link opens: the mail and site links only their configured
// targets, the Twitter and Weibo links what was clicked; empty for nothing.
std::u16string AboutLinkToOpen(int id, const std::u16string& target,
                               const MakerAddresses& addresses);

class MainWindow : public StatusView, public ControlHost, public DrawnWindowContent {
public:
    // The window can be the status view from the start; it shows the fields once built.
    MainWindow(const MainWindowPorts& ports, const LanguageFile& language,
               const MakerAddresses& addresses, std::function<void()> request_quit);
    ~MainWindow() override;

    void SetActions(MainWindowActions actions) { actions_ = std::move(actions); }
    void SetSettingsAction(std::function<void()> settings) {
        actions_.settings = std::move(settings);
    }
    void SetInstallActions(std::function<void()> over_usb, std::function<void()> over_wifi) {
        if (over_usb)
            actions_.install_over_usb = std::move(over_usb);
        if (over_wifi)
            actions_.install_over_wifi = std::move(over_wifi);
    }

    // Sets the window up for the language (title, background, size, icon, tray tip) and
    // builds the 26 controls. UI thread, after the language file was loaded.
    void Build(const MainWindowFacts& facts);
    // The end of start-up: paints and shows the window, or for a minimised start puts the
    // icon in the tray (10 attempts, 1000 ms apart) and leaves the window hidden.
    void ShowAtStart(bool minimised);

    // Operations of the window (UI thread).
    void RedrawMainWindow();
    // Icon into the tray (one attempt); the window is hidden only when the tray took it.
    void HideToTray();
    void RestoreFromTray();
    void OnTrayCallback(uint32_t mouse_message);
    void OnCommand(int command);
    // Another start asked for the window: front, painted, no tray icon. Any thread.
    void OnShowUpSignal();

    // StatusView: any thread.
    void ShowStatus(const StatusTexts& texts,
                    const std::array<bool, kStatusFieldCount>& changed) override;

    // ControlHost: called by the controls while the lock is held (UI thread).
    void SendControlMessage(uint32_t message, uint32_t wparam) override;
    void SetCursor(CursorShape shape) override;

    // DrawnWindowContent (UI thread).
    void Paint(Canvas& canvas) override;
    bool OnMouseMessage(uint32_t message, int x, int y) override;
    void OnMouseLeave() override;
    void OnKey(WindowKey key) override;
    void OnCloseRequest() override;

    // For tests and the log: a control's shown text, and whether the link is shown.
    std::u16string ControlText(int id) const;
    bool TestModeLinkVisible() const;
    RectF ControlRect(int id) const;

private:
    struct PendingMessage {
        uint32_t message;
        uint32_t wparam;
    };
    std::u16string Text(std::u16string_view key, size_t capacity = kLangTextCapacity) const;
    void ApplyStatusLocked();
    // Acts on what the controls sent while the lock was held.
    void DeliverPending(std::vector<PendingMessage> pending);
    void OnControlClicked(uint32_t id);
    void ShowAboutBox();
    void OpenEmulatorFolder();
    void TryTrayAtMinimisedStart(int attempts_left);

    MainWindowPorts ports_;
    const LanguageFile& language_;
    MainWindowFacts facts_;
    MakerAddresses addresses_;
    std::function<void()> request_quit_;
    MainWindowActions actions_;
    ControlFonts fonts_;

    mutable std::mutex lock_;
    bool built_ = false;
    ControlCollection controls_;
    std::array<CImageStatic*, kMainWindowControlCount> statics_{};
    std::unique_ptr<Picture> background_;
    StatusTexts status_;
    std::vector<PendingMessage> pending_;
    bool install_over_usb_busy_ = false;
    // Tasks queued to the UI thread run only while the window object lives.
    std::shared_ptr<int> alive_;
};

}  // namespace quivan
