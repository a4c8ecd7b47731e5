// The host with its main window: start-up in order, the UI loop, and the orderly quit.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "host/app/host_application.h"
#include "host/controls/install_wifi_libraries.h"
#include "platform/about_box.h"
#include "platform/canvas.h"
#include "platform/drawn_window.h"
#include "platform/output_dialog.h"
#include "platform/popup_window.h"
#include "platform/settings_dialog.h"
#include "platform/settings_store.h"
#include "platform/shell_open.h"
#include "platform/single_instance.h"
#include "platform/tray.h"

namespace quivan {

struct WindowUi {
    DrawnWindowPort& window;
    TrayPort& tray;
    PictureSource& pictures;
    AboutBoxPort& about;
    ShellOpenPort& opener;
    // Runs the UI loop on this (the main) thread until quit_loop.
    std::function<void()> run_loop;
    // Ends the UI loop; safe from any thread.
    std::function<void()> quit_loop;
    // Message boxes and questions that workers wait for are given up.
    std::function<void()> cancel_dialogs;
    // The settings dialog and the autostart setting it shows; without them the settings
    // button only logs.
    SettingsDialogPort* settings_dialog = nullptr;
    SettingsStorePort* settings_store = nullptr;
    // Popups, and where the question port takes the popup that asks its questions; without
    // them the port asks its own way.
    PopupWindowFactory* popups = nullptr;
    std::function<void(YesNoPopup)> set_question_popup = nullptr;
    // The install over USB: its dialog and the adb programs it may run, in order of
    // preference (the one in the Android folder beside the program first). Without the
    // dialog, or without a process port, its button only logs.
    OutputDialogPort* output_dialog = nullptr;
    std::vector<std::filesystem::path> adb_programs = {};
    // The install over Wi-Fi: this platform's QR code library, loaded from the program's
    // folder. Without it, or without popups, its button only logs.
    std::function<std::unique_ptr<QrCodeLibrary>()> qr_codes = nullptr;
};

// Runs until the tray menu's Exit, a fatal error or quit_loop from elsewhere (a termination
// signal); every worker thread is stopped and joined before it returns. The exit code.
int RunWindowedHost(const HostOptions& options, bool minimised, const HostPlatform& platform,
                    WindowUi& ui, SingleInstancePort& instance);

}  // namespace quivan
