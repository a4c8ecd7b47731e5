/*
 * Connects a system tray icon and its three-command menu to the host. Activations of the icon
 * become mouse messages for the callback, and the menu is not opened from here on its own: it
 * appears when ShowMenu is called. ShowMenu blocks until the user chooses or dismisses, and
 * answers with a command number.
 */
#include "platform/qt/qt_tray.h"

#include <QCursor>
#include <QMenu>

#include "base/log.h"
#include "platform/drawn_window.h"

namespace quivan {

namespace {
QString ToQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

QtTray::QtTray() {
    // The actions start without text; ShowMenu fills in the texts each time before the menu opens.
    open_ = menu_.addAction(QString());
    menu_.addSeparator();
    about_ = menu_.addAction(QString());
    menu_.addSeparator();
    exit_ = menu_.addAction(QString());
    // The callback runs from the event loop, not inside the icon's own mouse handling: a menu
    // shown and closed in there leaves the toolkit with a pointer to a finished popup.
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         // Zero marks an activation that is not reported, such as a single click.
                         uint32_t message = 0;
                         if (reason == QSystemTrayIcon::DoubleClick) {
                             message = kMsgLeftButtonDoubleClick;
                         } else if (reason == QSystemTrayIcon::Context) {
                             message = kMsgRightButtonUp;
                         }
                         if (message == 0)
                             return;
                         QMetaObject::invokeMethod(
                             &icon_,
                             [this, message] {
                                 // Tested when the queued call runs, so it uses the callback set
                                 // at that moment, and an empty one is skipped.
                                 if (callback_)
                                     callback_(message);
                             },
                             Qt::QueuedConnection);
                     });
}

void QtTray::SetToolTip(const std::u16string& tip) {
    icon_.setToolTip(ToQString(tip));
}

bool QtTray::AddIcon() {
    // Calling this again while the icon is shown succeeds without a new check of the desktop.
    if (icon_.isVisible())
        return true;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        Log("tray: the desktop has no notification area");
        return false;
    }
    icon_.show();
    return true;
}

void QtTray::DeleteIcon() {
    icon_.hide();
}

int QtTray::ShowMenu(const TrayMenuTexts& texts) {
    open_->setText(ToQString(texts.open));
    about_->setText(ToQString(texts.about));
    exit_->setText(ToQString(texts.exit));
    // Gives null when the menu is dismissed; no comparison below matches then, and the result is
    // 0.
    QAction* chosen = menu_.exec(QCursor::pos());
    if (chosen == open_)
        return kCommandOpen;
    if (chosen == about_)
        return kCommandAbout;
    if (chosen == exit_)
        return kCommandExit;
    return 0;
}

}  // namespace quivan
