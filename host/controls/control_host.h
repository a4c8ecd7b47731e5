// The contract between a drawn window and its window-less controls: the messages a control
// sends its host, the mouse messages it is offered, and the cursor it may set.
#pragma once

#include <cstdint>

#include "platform/drawn_window.h"

namespace quivan {

// Messages from a control to its host window (sent synchronously).
constexpr uint32_t kMsgControlClicked = 0x401;  // wParam: the control's command id
constexpr uint32_t kMsgRedrawRequest = 0x402;   // wParam: 0
constexpr uint32_t kMsgTrayCallback = 0x403;    // from the tray icon; wParam: the mouse message

// Answers of a control's mouse operation.
constexpr int kMouseConsumed = 0;
constexpr int kMouseNotMine = 1;
constexpr int kMouseConsumedCursorSet = 2;

class ControlHost {
public:
    virtual ~ControlHost() = default;
    // A control reports a click (kMsgControlClicked, its id) or asks for a repaint
    // (kMsgRedrawRequest, 0).
    virtual void SendControlMessage(uint32_t message, uint32_t wparam) = 0;
    // Sets the mouse cursor while the pointer is over the window.
    virtual void SetCursor(CursorShape shape) = 0;
};

}  // namespace quivan
