#include "platform/qt/qt_ui.h"

#include <QApplication>

#include "platform/qt/qt_about_box.h"
#include "platform/qt/qt_drawn_window.h"
#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_output_dialog.h"
#include "platform/qt/qt_picture_source.h"
#include "platform/qt/qt_popup_window.h"
#include "platform/qt/qt_settings_dialog.h"
#include "platform/qt/qt_shell_open.h"
#include "platform/qt/qt_tray.h"

namespace quivan {

struct QtUi::Parts {
    Parts(int& argc, char** argv, const std::filesystem::path& res_folder, PngNamer png_name)
        : application(argc, argv), pictures(res_folder, std::move(png_name)), window(pictures) {
        window.SetIconListener([this](const QIcon& icon) { tray.SetIcon(icon); });
        // Hiding the window to the tray must not end the program.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    QApplication application;
    QtPictureSource pictures;
    QtDrawnWindow window;
    QtTray tray;
    QtMessageBox messages;
    QtQuestion question;
    QtAboutBox about;
    QtShellOpen opener;
    QtSettingsDialog settings_dialog{&window};
    QtOutputDialog output_dialog{&window};
    QtPopupWindows popups{pictures, &window};
};

QtUi::QtUi(int& argc, char** argv, const std::filesystem::path& res_folder,
           std::function<std::string(int resource_id)> png_name)
    : parts_(std::make_unique<Parts>(argc, argv, res_folder, std::move(png_name))) {}

QtUi::~QtUi() = default;

DrawnWindowPort& QtUi::Window() {
    return parts_->window;
}
TrayPort& QtUi::Tray() {
    return parts_->tray;
}
PictureSource& QtUi::Pictures() {
    return parts_->pictures;
}
MessageBoxPort& QtUi::Messages() {
    return parts_->messages;
}
ConfirmationQuestionPort& QtUi::Question() {
    return parts_->question;
}
AboutBoxPort& QtUi::About() {
    return parts_->about;
}
ShellOpenPort& QtUi::Opener() {
    return parts_->opener;
}
SettingsDialogPort& QtUi::SettingsDialog() {
    return parts_->settings_dialog;
}
OutputDialogPort& QtUi::OutputDialog() {
    return parts_->output_dialog;
}
PopupWindowFactory& QtUi::Popups() {
    return parts_->popups;
}
void QtUi::SetQuestionPopup(YesNoPopup popup) {
    parts_->question.SetPopup(std::move(popup));
}
void QtUi::SetMessageCaption(const std::u16string& caption) {
    parts_->messages.SetCaption(caption);
}

void QtUi::Run() {
    QApplication::exec();
}

void QtUi::Quit() {
    // Queued, so that a request made before the loop runs is not lost.
    // exit, not quit: quit first asks every window to close, and the main window refuses.
    QMetaObject::invokeMethod(
        &parts_->application, [] { QApplication::exit(0); }, Qt::QueuedConnection);
}

void QtUi::CancelDialogs() {
    parts_->messages.Cancel();
    parts_->question.CancelQuestions();
}

}  // namespace quivan

// Under LeakSanitizer: the system's D-Bus library, which the toolkit loads to look for a
// session bus, keeps one buffer for the life of the process when there is none.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
