/*
 * A frameless, translucent widget that leaves its look and behaviour to content_: paint, mouse,
 * key and close events are translated and passed on, and without content they do little or
 * nothing. Mouse events go through Route, which also resets the cursor when the content did not
 * choose one. As there is no system caption, a left press in the top band moves the window.
 * Repaint and RunOnUiThread post to the widget's thread, so other threads can use them; the
 * remaining methods touch the widget directly and belong on the UI thread.
 */
#include "platform/qt/qt_drawn_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include "platform/qt/qt_canvas.h"

namespace quivan {

QtDrawnWindow::QtDrawnWindow(PictureSource& pictures) : pictures_(pictures) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, Qt reports moves only while a button is held, and the content would get no
    // hover messages.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

bool QtDrawnWindow::OnUiThread() const {
    return QThread::currentThread() == thread();
}

void QtDrawnWindow::SetTitle(const std::u16string& title) {
    setWindowTitle(QString::fromUtf16(title.data(), static_cast<qsizetype>(title.size())));
}

void QtDrawnWindow::SetIcon(int png_resource_id) {
    auto picture = pictures_.LoadPng(png_resource_id);
    // A picture that is missing, of another type or null leaves the current icon in place, and the
    // listener is not told.
    if (const auto* qt_picture = dynamic_cast<const QtPicture*>(picture.get());
        qt_picture && !qt_picture->Image().isNull()) {
        const QIcon icon(QPixmap::fromImage(qt_picture->Image()));
        setWindowIcon(icon);
        if (icon_listener_)
            icon_listener_(icon);
    }
}

void QtDrawnWindow::SetSize(int width, int height) {
    setFixedSize(width, height);
}

void QtDrawnWindow::Show() {
    // show() alone would leave a minimised window minimised.
    if (isMinimized())
        showNormal();
    show();
}

void QtDrawnWindow::Hide() {
    hide();
}

bool QtDrawnWindow::IsVisible() const {
    return isVisible();
}

void QtDrawnWindow::BringToFront() {
    show();
    raise();
    activateWindow();
}

void QtDrawnWindow::SetCursor(CursorShape shape) {
    setCursor(shape == CursorShape::kHand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void QtDrawnWindow::Repaint() {
    if (OnUiThread()) {
        update();
    } else {
        QMetaObject::invokeMethod(
            this, [this] { update(); }, Qt::QueuedConnection);
    }
}

void QtDrawnWindow::RunOnUiThread(std::function<void()> task, int delay_ms) {
    // Timers are started on the UI thread, whose loop runs them; the window is their context,
    // so they are dropped with it.
    QMetaObject::invokeMethod(
        this,
        [this, task = std::move(task), delay_ms] {
            // The task is queued even when the caller is on the UI thread, so it does not run
            // inside this call. The delay counts from the moment the loop reaches this lambda, not
            // from the request.
            if (delay_ms <= 0) {
                task();
            } else {
                QTimer::singleShot(delay_ms, this, task);
            }
        },
        Qt::QueuedConnection);
}

void QtDrawnWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Source mode overwrites the pixels with transparency; filling with a transparent colour in
    // SourceOver mode would change nothing. SourceOver must be back before the content paints, or
    // its translucent edges would replace the background instead of blending.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    PrepareQtPainter(painter);
    if (content_) {
        QtCanvas canvas(painter);
        content_->Paint(canvas);
    }
}

void QtDrawnWindow::Route(uint32_t message, const QPoint& position) {
    const bool cursor_set =
        content_ && content_->OnMouseMessage(message, position.x(), position.y());
    if (!cursor_set)
        setCursor(Qt::ArrowCursor);
}

void QtDrawnWindow::mouseMoveEvent(QMouseEvent* event) {
    // During our own drag the content gets no move messages. The offset keeps the grabbed point
    // under the pointer: a press at (500, 310) on a window at (400, 300) stores (100, 10), so a
    // pointer at (520, 330) puts the window at (420, 320).
    if (dragging_) {
        move(event->globalPosition().toPoint() - drag_offset_);
        return;
    }
    Route(kMsgMouseMove, event->position().toPoint());
}

void QtDrawnWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // The content sees the press first, even in the drag band.
        Route(kMsgLeftButtonDown, position);
        if (position.y() >= 0 && position.y() < kDragBandHeight) {
            // The top band is the window's caption: the window manager moves the window, or
            // we do where it cannot.
            QWindow* handle = windowHandle();
            // Falls back to moving the window by hand when there is no native window yet or the
            // platform refuses a system move.
            if (!handle || !handle->startSystemMove()) {
                dragging_ = true;
                drag_offset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
            }
        }
    } else if (event->button() == Qt::RightButton) {
        Route(kMsgRightButtonDown, position);
    }
}

void QtDrawnWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = false;
        Route(kMsgLeftButtonUp, event->position().toPoint());
    } else if (event->button() == Qt::RightButton) {
        Route(kMsgRightButtonUp, event->position().toPoint());
    }
}

void QtDrawnWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    // A quick second click is a second press for the controls.
    if (event->button() == Qt::LeftButton)
        Route(kMsgLeftButtonDown, event->position().toPoint());
}

void QtDrawnWindow::leaveEvent(QEvent*) {
    if (content_)
        content_->OnMouseLeave();
}

void QtDrawnWindow::keyPressEvent(QKeyEvent* event) {
    if (!content_)
        return;
    switch (event->key()) {
        // Key_Return is the main key and Key_Enter the keypad one; both count as Enter.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            content_->OnKey(WindowKey::kEnter);
            break;
        case Qt::Key_Escape:
            content_->OnKey(WindowKey::kEscape);
            break;
        case Qt::Key_F1:
            content_->OnKey(WindowKey::kHelp);
            break;
        default:
            QWidget::keyPressEvent(event);
            break;
    }
}

void QtDrawnWindow::closeEvent(QCloseEvent* event) {
    // Closing only hides the window; the program ends from the tray menu.
    event->ignore();
    // The ignored event leaves the window as it is, so any hiding is up to the content; without
    // content a close request has no effect.
    if (content_)
        content_->OnCloseRequest();
}

}  // namespace quivan
