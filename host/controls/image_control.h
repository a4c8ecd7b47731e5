// The window-less drawn controls: CImageControl is the base (rectangle, id, pressed, dim and
// visible flags, host), CImageStatic adds a text drawn in its rectangle.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/controls/control_host.h"
#include "platform/canvas.h"

namespace quivan {

// A control shows at most this many characters of its text.
constexpr size_t kControlTextCapacity = 255;
// A text that does not fit its box in its font size is drawn in the largest smaller size that
// fits, down to this one; one that does not fit even then is drawn in it and clipped.
constexpr int kSmallestFittingFontPixels = 8;
constexpr uint8_t kDimAlpha = 100;

class CImageControl {
public:
    CImageControl(uint32_t command_id, ControlHost* host, const RectF& rect)
        : rect_(rect), command_id_(command_id), host_(host) {}
    virtual ~CImageControl() = default;
    CImageControl(const CImageControl&) = delete;
    CImageControl& operator=(const CImageControl&) = delete;

    // A mouse message at (x, y) in window pixels: kMouseConsumed, kMouseNotMine or
    // kMouseConsumedCursorSet.
    virtual int OnMouse(uint32_t message, int x, int y);
    // The pointer left the window: true when the control's look changed (a repaint is due).
    virtual bool OnMouseLeave();
    virtual void Draw(Canvas& canvas);
    virtual void SetRect(float x, float y, float w, float h);
    virtual RectF GetRect() const;

    uint32_t CommandId() const { return command_id_; }
    bool IsPressed() const { return pressed_; }
    void SetDim(bool dim) { dim_ = dim; }
    bool IsDim() const { return dim_; }
    // Honoured by CImageLink only.
    void SetVisible(bool visible) { visible_ = visible; }
    bool IsVisible() const { return visible_; }

protected:
    void AskForRepaint();
    void SendClick();

    RectF rect_;
    uint32_t command_id_;
    bool pressed_ = false;
    ControlHost* host_;
    bool dim_ = false;
    bool visible_ = true;
};

class CImageStatic : public CImageControl {
public:
    CImageStatic(std::u16string_view text, uint32_t command_id, ControlHost* host, uint32_t argb,
                 const FontSpec& font, TextAlignment alignment, const RectF& rect);

    void Draw(Canvas& canvas) override;

    // Keeps the first kControlTextCapacity characters.
    void SetText(std::u16string_view text);
    const std::u16string& Text() const { return text_; }
    void SetColour(uint32_t argb) { format_.argb = argb; }
    const TextFormat& Format() const { return format_; }

protected:
    void DrawTextIn(Canvas& canvas, const RectF& box) const;

    std::u16string text_;
    TextFormat format_;
};

}  // namespace quivan
