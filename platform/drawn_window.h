// DrawnWindowPort: a borderless top-level window with per-pixel alpha whose whole content is
// painted by core code through a Canvas, and which hands core its mouse and keys. The top
// band of the window (kDragBandHeight pixels) drags it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/canvas.h"

namespace quivan {

constexpr int kDragBandHeight = 67;

// Mouse messages, with the values of the Windows messages they stand for.
constexpr uint32_t kMsgMouseMove = 0x200;
constexpr uint32_t kMsgLeftButtonDown = 0x201;
constexpr uint32_t kMsgLeftButtonUp = 0x202;
constexpr uint32_t kMsgLeftButtonDoubleClick = 0x203;
constexpr uint32_t kMsgRightButtonDown = 0x204;
constexpr uint32_t kMsgRightButtonUp = 0x205;

enum class CursorShape { kArrow, kHand };

enum class WindowKey { kEnter, kEscape, kHelp };

// What core supplies; called on the UI thread.
class DrawnWindowContent {
public:
    virtual ~DrawnWindowContent() = default;
    virtual void Paint(Canvas& canvas) = 0;
    // A mouse message (kMsgMouseMove, kMsgLeftButtonDown ...) at window coordinates; true when a
    // control set the cursor (the window shows the arrow otherwise).
    virtual bool OnMouseMessage(uint32_t message, int x, int y) = 0;
    virtual void OnMouseLeave() = 0;
    virtual void OnKey(WindowKey key) = 0;
    // The system asked the window to close (window manager, Alt+F4).
    virtual void OnCloseRequest() = 0;
};

class DrawnWindowPort {
public:
    virtual ~DrawnWindowPort() = default;
    // UI thread only, unless said otherwise.
    virtual void SetContent(DrawnWindowContent* content) = 0;
    virtual void SetTitle(const std::u16string& title) = 0;
    // The window and tray icon picture.
    virtual void SetIcon(int png_resource_id) = 0;
    virtual void SetSize(int width, int height) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    // Raises the window above all others and gives it the focus.
    virtual void BringToFront() = 0;
    virtual void SetCursor(CursorShape shape) = 0;
    // Asks to be told when the pointer leaves; true when the window will tell.
    virtual bool RequestLeaveNotification() = 0;
    // Paints the content again. Safe from any thread: from another thread the paint is
    // queued to the UI thread.
    virtual void Repaint() = 0;
    // Runs task on the UI thread, queued, after delay_ms milliseconds; dropped when the
    // window goes first. Safe from any thread.
    virtual void RunOnUiThread(std::function<void()> task, int delay_ms = 0) = 0;
};

}  // namespace quivan
