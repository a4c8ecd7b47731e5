/*
 * Passes mouse messages, leaves and drawing to the controls in the order they were added.
 */
#include "host/controls/control_collection.h"

namespace quivan {

int ControlCollection::RouteMouse(uint32_t message, int x, int y) {
    int answer = kMouseNotMine;
    for (auto& control : controls_) {
        answer = control->OnMouse(message, x, y);
        if (answer != kMouseNotMine)
            break;
    }
    return answer;
}

void ControlCollection::NoteMouseMove(const std::function<bool()>& request_leave) {
    // A refused request leaves the flag false, so the next move asks again.
    if (!leave_pending_)
        leave_pending_ = request_leave();
}

bool ControlCollection::MouseLeave() {
    bool changed = false;
    // The call stands before the || so that every control is reset even after one has changed.
    for (auto& control : controls_)
        changed = control->OnMouseLeave() || changed;
    leave_pending_ = false;
    return changed;
}

void ControlCollection::DrawAll(Canvas& canvas) {
    for (auto& control : controls_)
        control->Draw(canvas);
}

}  // namespace quivan
