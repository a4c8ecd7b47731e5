// The Qt user interface of the host: the application object on the main thread and the
// adapters of the window, tray, picture, message-box, question, about-box and opening ports.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/about_box.h"
#include "platform/canvas.h"
#include "platform/drawn_window.h"
#include "platform/output_dialog.h"
#include "platform/popup_window.h"
#include "platform/settings_dialog.h"
#include "platform/shell_open.h"
#include "platform/tray.h"
#include "platform/ui.h"

namespace quivan {

class QtUi {
public:
    // argc and argv must outlive the object. res_folder holds the PNG pictures, named by
    // png_name.
    QtUi(int& argc, char** argv, const std::filesystem::path& res_folder,
         std::function<std::string(int resource_id)> png_name);
    ~QtUi();
    QtUi(const QtUi&) = delete;
    QtUi& operator=(const QtUi&) = delete;

    DrawnWindowPort& Window();
    TrayPort& Tray();
    PictureSource& Pictures();
    MessageBoxPort& Messages();
    ConfirmationQuestionPort& Question();
    AboutBoxPort& About();
    ShellOpenPort& Opener();
    // Centred on the main window.
    SettingsDialogPort& SettingsDialog();
    // Centred on the main window, which it blocks.
    OutputDialogPort& OutputDialog();
    // Popups owned by the main window.
    PopupWindowFactory& Popups();
    // What asks the questions of Question() on the UI thread (none: a Qt question box).
    void SetQuestionPopup(YesNoPopup popup);
    void SetMessageCaption(const std::u16string& caption);

    // Runs the UI loop until Quit.
    void Run();
    // Ends the UI loop; safe from any thread, also before Run.
    void Quit();
    // Message boxes and questions asked from other threads stop waiting for the user.
    void CancelDialogs();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace quivan
