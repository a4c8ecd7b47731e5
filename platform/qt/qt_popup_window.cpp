#include "platform/qt/qt_popup_window.h"

#include <QGuiApplication>
#include <QScreen>

namespace quivan {

QtPopupWindow::QtPopupWindow(PictureSource& pictures, QWidget* owner)
    : window_(std::make_unique<QtDrawnWindow>(pictures)), owner_(owner) {}

QtPopupWindow::~QtPopupWindow() {
    EndModal(0);
    // The window is this object's, not its owner's.
    if (window_->parentWidget())
        window_->setParent(nullptr);
}

int QtPopupWindow::RunModal(PopupPlacement placement) {
    QWidget& window = *window_;
    QRect area;
    if (placement == PopupPlacement::kCentredOnOwner && owner_ && owner_->isVisible()) {
        area = owner_->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    // Placed on its owner, the popup stands above it and blocks it, as a dialog of it;
    // top-most, it blocks no window. Its loop waits for its answer; the other windows and
    // the tray keep working meanwhile.
    const bool of_owner = placement == PopupPlacement::kCentredOnOwner && owner_;
    if (of_owner && window.parentWidget() != owner_)
        window.setParent(owner_, window.windowFlags());
    window.setWindowFlag(Qt::WindowStaysOnTopHint,
                         placement == PopupPlacement::kTopMostScreenCentre);
    window.setWindowModality(of_owner ? Qt::WindowModal : Qt::NonModal);
    const QSize size = window.size();
    window.move(area.x() + (area.width() - size.width()) / 2,
                area.y() + (area.height() - size.height()) / 2);
    window.show();
    window.raise();
    window.activateWindow();

    QEventLoop loop;
    result_ = 0;
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
    window.hide();
    return result_;
}

void QtPopupWindow::EndModal(int result) {
    if (!loop_)
        return;
    result_ = result;
    loop_->exit(0);
}

}  // namespace quivan
