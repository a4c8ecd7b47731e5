/*
 * Turns mouse messages into a look and a click, and draws the picture that belongs to the look
 * with the text over it. Two states work together: look_ picks the picture, while pressed_
 * remembers that a press began inside, which a release needs before it counts as a click. Hit
 * tests and GetRect use picture_rect_; the inherited rect_ holds only the text.
 */
#include "host/controls/image_button.h"

namespace quivan {

CImageButton::CImageButton(std::u16string_view text, std::unique_ptr<Picture> normal,
                           std::unique_ptr<Picture> hover, std::unique_ptr<Picture> pressed,
                           uint32_t command_id, ControlHost* host, const FontSpec& font,
                           const RectF& picture_rect, const RectF& text_rect)
    : CImageStatic(text, command_id, host, kButtonTextColour, font, TextAlignment::kCentre,
                   text_rect),
      normal_(std::move(normal)),
      hover_(std::move(hover)),
      pressed_picture_(std::move(pressed)),
      picture_rect_(picture_rect) {}

int CImageButton::OnMouse(uint32_t message, int x, int y) {
    // A click width of 0 or less sets no limit. With the picture at x = 100 and a click width of
    // 30, x = 129 is inside and x = 130 is not.
    const bool inside =
        picture_rect_.Contains(static_cast<float>(x), static_cast<float>(y)) &&
        (click_width_ <= 0 || static_cast<float>(x) < picture_rect_.x + click_width_);
    if (!inside) {
        // A release outside ends the press without a click, and is consumed because the button was
        // holding it.
        if (pressed_ && message == kMsgLeftButtonUp) {
            pressed_ = false;
            Show(Look::kNormal);
            AskForRepaint();
            return kMouseConsumed;
        }
        if (look_ == Look::kHover) {
            Show(Look::kNormal);
            AskForRepaint();
            return kMouseConsumed;
        }
        // A button held down and dragged outside keeps its pressed picture.
        return kMouseNotMine;
    }
    switch (message) {
        case kMsgMouseMove:
            // While pressed, a move must not replace the pressed picture with the hover one.
            if (look_ == Look::kHover || pressed_)
                return kMouseConsumed;
            Show(Look::kHover);
            AskForRepaint();
            return kMouseConsumed;
        case kMsgLeftButtonDown:
            Show(Look::kPressed);
            pressed_ = true;
            AskForRepaint();
            return kMouseConsumed;
        case kMsgLeftButtonUp:
            Show(Look::kNormal);
            if (pressed_) {
                // Cleared before SendClick, because the message is synchronous and the host acts
                // on it before the call returns.
                pressed_ = false;
                AskForRepaint();
                SendClick();
            }
            return kMouseConsumed;
        default:
            return kMouseConsumed;
    }
}

bool CImageButton::OnMouseLeave() {
    // The release may never arrive once the pointer is gone, so the press is dropped even if the
    // look is already normal.
    pressed_ = false;
    if (look_ != Look::kNormal) {
        Show(Look::kNormal);
        return true;
    }
    return false;
}

const Picture* CImageButton::CurrentPicture() const {
    switch (look_) {
        case Look::kHover:
            return hover_.get();
        case Look::kPressed:
            return pressed_picture_.get();
        case Look::kNormal:
            break;
    }
    return normal_.get();
}

void CImageButton::Draw(Canvas& canvas) {
    if (const Picture* picture = CurrentPicture())
        canvas.DrawPicture(*picture, picture_rect_);
    DrawTextIn(canvas, rect_);
}

void CImageButton::SetRect(float x, float y, float w, float h) {
    // A component that was 0 cannot give a ratio: that text component stays as it is.
    auto scale = [](float text, float old_value, float new_value) {
        return old_value != 0 ? text * (new_value / old_value) : text;
    };
    // The ratios need the old picture rectangle, so this comes before picture_rect_ is
    // overwritten.
    rect_ = {scale(rect_.x, picture_rect_.x, x), scale(rect_.y, picture_rect_.y, y),
             scale(rect_.w, picture_rect_.w, w), scale(rect_.h, picture_rect_.h, h)};
    picture_rect_ = {x, y, w, h};
}

RectF CImageButton::GetRect() const {
    return picture_rect_;
}

}  // namespace quivan
