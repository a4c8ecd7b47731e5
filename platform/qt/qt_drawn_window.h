// DrawnWindowPort on Qt Widgets: a frameless top-level window with a translucent background,
// painted entirely through a QtCanvas, dragged by its top band.
#pragma once

#include <QIcon>
#include <QPoint>
#include <QWidget>
#include <functional>

#include "platform/canvas.h"
#include "platform/drawn_window.h"

namespace quivan {

class QtDrawnWindow : public QWidget, public DrawnWindowPort {
public:
    explicit QtDrawnWindow(PictureSource& pictures);

    // Told of every icon the window is given (the tray shows the same).
    void SetIconListener(std::function<void(const QIcon&)> listener) {
        icon_listener_ = std::move(listener);
    }
    void SetContent(DrawnWindowContent* content) override { content_ = content; }
    void SetTitle(const std::u16string& title) override;
    void SetIcon(int png_resource_id) override;
    void SetSize(int width, int height) override;
    void Show() override;
    void Hide() override;
    bool IsVisible() const override;
    void BringToFront() override;
    void SetCursor(CursorShape shape) override;
    bool RequestLeaveNotification() override { return true; }
    void Repaint() override;
    void RunOnUiThread(std::function<void()> task, int delay_ms) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool OnUiThread() const;
    void Route(uint32_t message, const QPoint& position);

    PictureSource& pictures_;
    DrawnWindowContent* content_ = nullptr;
    std::function<void(const QIcon&)> icon_listener_;
    // Moving the window by hand where the window manager cannot do it.
    bool dragging_ = false;
    QPoint drag_offset_;
};

}  // namespace quivan
