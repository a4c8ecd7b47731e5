// PopupWindowPort for tests: a recording drawn window whose modal loop runs the test's script
// (mouse and keys given to the content) and returns what the content ended it with.
#pragma once

#include <functional>
#include <optional>

#include "platform/fake/fake_window_ports.h"
#include "platform/popup_window.h"

namespace quivan {

// Wraps a recording drawn window and replaces the modal loop with one synchronous run of the
// test's script. Plain window calls go straight to the wrapped window, where a test inspects them,
// while the placement and the ending result are kept here. When there is a script, content must be
// set before RunModal, since the script receives a reference made from that pointer.
class FakePopupWindow : public PopupWindowPort {
public:
    void SetContent(DrawnWindowContent* new_content) override { window.SetContent(new_content); }
    void SetTitle(const std::u16string& title) override { window.SetTitle(title); }
    void SetIcon(int png) override { window.SetIcon(png); }
    void SetSize(int w, int h) override { window.SetSize(w, h); }
    void Show() override { window.Show(); }
    void Hide() override { window.Hide(); }
    bool IsVisible() const override { return window.IsVisible(); }
    void BringToFront() override { window.BringToFront(); }
    void SetCursor(CursorShape shape) override { window.SetCursor(shape); }
    bool RequestLeaveNotification() override { return window.RequestLeaveNotification(); }
    void Repaint() override { window.Repaint(); }
    void RunOnUiThread(std::function<void()> task, int delay_ms) override {
        window.RunOnUiThread(std::move(task), delay_ms);
    }

    int RunModal(PopupPlacement how) override {
        placement = how;
        window.Show();
        // Cleared before the script runs, so a result from an earlier run cannot be returned; a
        // run that nothing ends returns 0.
        ended.reset();
        if (script)
            script(*window.content);
        return ended.value_or(0);
    }
    void EndModal(int result) override {
        // The first result stands: EndModal(1) followed by EndModal(2) makes RunModal return 1.
        if (!ended)
            ended = result;
    }

    FakeDrawnWindow window;
    std::function<void(DrawnWindowContent&)> script;
    std::optional<PopupPlacement> placement;
    std::optional<int> ended;
};

}  // namespace quivan
