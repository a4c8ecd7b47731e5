#include "platform/qt/qt_popup_window.h"

#include <QGuiApplication>
#include <QScreen>

namespace quivan {

QtPopupWindow::QtPopupWindow(PictureSource& pictures, QWidget* owner)
    : window_(std::make_unique<QtDrawnWindow>(pictures)), owner_(owner) {}

QtPopupWindow::~QtPopupWindow() {
    EndModal(0);
}

int QtPopupWindow::RunModal(PopupPlacement placement) {
    QWidget& window = *window_;
    QRect area;
    if (placement == PopupPlacement::kCentredOnOwner && owner_ && owner_->isVisible()) {
        area = owner_->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    window.setWindowFlag(Qt::WindowStaysOnTopHint,
                         placement == PopupPlacement::kTopMostScreenCentre);
    // Its loop waits for its answer; the other windows and the tray keep working meanwhile.
    window.setWindowModality(Qt::NonModal);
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
