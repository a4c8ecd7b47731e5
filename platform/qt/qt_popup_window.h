// PopupWindowPort on Qt: a QtDrawnWindow run in a nested event loop, placed on the owner
// (which it blocks meanwhile) or top-most in the centre of the primary screen's work area
// (blocking no window).
#pragma once

#include <QEventLoop>
#include <QPointer>
#include <memory>

#include "platform/popup_window.h"
#include "platform/qt/qt_drawn_window.h"

namespace quivan {

// Showing, sizing and drawing go straight to the inner window; only RunModal and EndModal keep
// state here, in loop_ and result_.
class QtPopupWindow : public PopupWindowPort {
public:
    QtPopupWindow(PictureSource& pictures, QWidget* owner);
    ~QtPopupWindow() override;

    void SetContent(DrawnWindowContent* content) override { window_->SetContent(content); }
    void SetTitle(const std::u16string& title) override { window_->SetTitle(title); }
    void SetIcon(int png_resource_id) override { window_->SetIcon(png_resource_id); }
    void SetSize(int width, int height) override { window_->SetSize(width, height); }
    void Show() override { window_->Show(); }
    void Hide() override { window_->Hide(); }
    bool IsVisible() const override { return window_->IsVisible(); }
    void BringToFront() override { window_->BringToFront(); }
    void SetCursor(CursorShape shape) override { window_->SetCursor(shape); }
    bool RequestLeaveNotification() override { return window_->RequestLeaveNotification(); }
    void Repaint() override { window_->Repaint(); }
    void RunOnUiThread(std::function<void()> task, int delay_ms = 0) override {
        window_->RunOnUiThread(std::move(task), delay_ms);
    }

    int RunModal(PopupPlacement placement) override;
    // Stores the result and tells the running loop to exit; RunModal then hides the window and
    // returns the result. Without a running loop the call does nothing, so a result given before
    // RunModal is not kept.
    void EndModal(int result) override;

    QWidget& Widget() { return *window_; }

private:
    std::unique_ptr<QtDrawnWindow> window_;
    // Becomes null when the owner is destroyed; RunModal then centres on the primary screen
    // instead.
    QPointer<QWidget> owner_;
    // Points to a local of RunModal and is set only while that loop runs; null means there is
    // nothing to end.
    QEventLoop* loop_ = nullptr;
    int result_ = 0;
};

class QtPopupWindows : public PopupWindowFactory {
public:
    QtPopupWindows(PictureSource& pictures, QWidget* owner) : pictures_(pictures), owner_(owner) {}
    std::unique_ptr<PopupWindowPort> CreatePopup() override {
        return std::make_unique<QtPopupWindow>(pictures_, owner_);
    }

private:
    // Held by reference and handed to each popup, so the source must outlive this factory.
    PictureSource& pictures_;
    QWidget* owner_;
};

}  // namespace quivan
