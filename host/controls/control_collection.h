// The host side of the control contract: the ordered controls of one window (the order is
// both drawing order and mouse dispatch order), mouse routing, leave handling and drawing.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "host/controls/image_control.h"

namespace quivan {

class ControlCollection {
public:
    // Returns the control, owned by the collection.
    template <typename Control>
    Control& Add(std::unique_ptr<Control> control) {
        Control& added = *control;
        controls_.push_back(std::move(control));
        return added;
    }
    size_t Size() const { return controls_.size(); }
    CImageControl& At(size_t index) { return *controls_[index]; }
    const CImageControl& At(size_t index) const { return *controls_[index]; }
    void Clear() { controls_.clear(); }

    // Offers the mouse message to the controls in order and stops at the first that does not
    // answer kMouseNotMine; returns the last answer (kMouseNotMine when none took it). Only
    // kMouseConsumedCursorSet means the cursor was set; otherwise the host shows the arrow.
    int RouteMouse(uint32_t message, int x, int y);

    // A mouse move: when no leave notification is pending, request one (request_leave
    // answers whether the window will report the leave) and remember the answer.
    void NoteMouseMove(const std::function<bool()>& request_leave);
    // The pointer left the window: every control returns to normal, the pending request is
    // forgotten; true when any control changed, so the host repaints.
    bool MouseLeave();
    bool LeavePending() const { return leave_pending_; }

    // Each control draws itself, in order.
    void DrawAll(Canvas& canvas);

private:
    std::vector<std::unique_ptr<CImageControl>> controls_;
    bool leave_pending_ = false;
};

}  // namespace quivan
