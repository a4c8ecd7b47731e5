/*
 * Makes a text clickable: a press inside is remembered until a release inside sends the click, and
 * a message outside forgets it. Visibility is tested first, so a hidden link touches neither its
 * host nor its press.
 */
#include "host/controls/image_link.h"

namespace quivan {

int CImageLink::OnMouse(uint32_t message, int x, int y) {
    if (!visible_)
        return kMouseNotMine;
    if (!rect_.Contains(static_cast<float>(x), static_cast<float>(y))) {
        pressed_ = false;
        return kMouseNotMine;
    }
    if (host_)
        host_->SetCursor(CursorShape::kHand);
    switch (message) {
        case kMsgMouseMove:
            AskForRepaint();
            break;
        case kMsgLeftButtonDown:
            pressed_ = true;
            AskForRepaint();
            break;
        case kMsgLeftButtonUp:
            if (pressed_) {
                // Cleared first, because SendClick runs the host's handler synchronously.
                pressed_ = false;
                AskForRepaint();
                SendClick();
            }
            break;
        default:
            break;
    }
    return kMouseConsumedCursorSet;
}

void CImageLink::Draw(Canvas& canvas) {
    if (visible_)
        CImageStatic::Draw(canvas);
}

}  // namespace quivan
