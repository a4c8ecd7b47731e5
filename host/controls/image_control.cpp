/*
 * Supplies the neutral behaviour that derived controls override, the messages to the host, and the
 * text drawing they share. The base ignores the mouse and draws nothing. Text is cut when it is
 * set, but its font size and alpha are worked out anew at each draw, so the stored format is never
 * altered by drawing.
 */
#include "host/controls/image_control.h"

namespace quivan {

int CImageControl::OnMouse(uint32_t, int, int) {
    return kMouseNotMine;
}

bool CImageControl::OnMouseLeave() {
    return false;
}

void CImageControl::Draw(Canvas&) {}

void CImageControl::SetRect(float x, float y, float w, float h) {
    rect_ = {x, y, w, h};
}

RectF CImageControl::GetRect() const {
    return rect_;
}

void CImageControl::AskForRepaint() {
    // A control may have no host; its messages are then dropped.
    if (host_)
        host_->SendControlMessage(kMsgRedrawRequest, 0);
}

void CImageControl::SendClick() {
    if (host_)
        host_->SendControlMessage(kMsgControlClicked, command_id_);
}

CImageStatic::CImageStatic(std::u16string_view text, uint32_t command_id, ControlHost* host,
                           uint32_t argb, const FontSpec& font, TextAlignment alignment,
                           const RectF& rect)
    : CImageControl(command_id, host, rect) {
    format_.font = font;
    format_.alignment = alignment;
    format_.argb = argb;
    SetText(text);
}

void CImageStatic::SetText(std::u16string_view text) {
    text_ = std::u16string(text.substr(0, kControlTextCapacity));
    // The text ends at its first zero character, as a zero-terminated buffer would.
    if (size_t zero = text_.find(u'\0'); zero != std::u16string::npos)
        text_.resize(zero);
}

void CImageStatic::Draw(Canvas& canvas) {
    DrawTextIn(canvas, rect_);
}

void CImageStatic::DrawTextIn(Canvas& canvas, const RectF& box) const {
    if (text_.empty())
        return;
    TextFormat format = format_;
    const uint32_t alpha = dim_ ? kDimAlpha : 0xFF;
    // The alpha is replaced, not multiplied, so the alpha given with the colour has no effect:
    // 0xFF1FEAF9 becomes 0x641FEAF9 when dim.
    format.argb = (format.argb & 0x00FFFFFF) | (alpha << 24);
    auto fits = [&] {
        const TextExtent extent = canvas.MeasureText(text_, box, format);
        return extent.width <= box.w && extent.height <= box.h;
    };
    // The lambda sees each smaller size because it captures format by reference. A font already at
    // or below the limit is drawn unchanged and not measured.
    while (format.font.pixel_size > kSmallestFittingFontPixels && !fits())
        --format.font.pixel_size;
    canvas.DrawText(text_, box, format);
}

}  // namespace quivan
