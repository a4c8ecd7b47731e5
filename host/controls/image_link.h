// CImageLink: a text that reacts like a link (hand cursor, click on release). While invisible
// it neither draws nor reacts to the mouse.
#pragma once

#include "host/controls/image_control.h"

namespace quivan {

class CImageLink : public CImageStatic {
public:
    // Links are centred; underline is the creator's choice of style.
    CImageLink(std::u16string_view text, uint32_t command_id, ControlHost* host, uint32_t argb,
               const FontSpec& font, const RectF& rect)
        : CImageStatic(text, command_id, host, argb, font, TextAlignment::kCentre, rect) {}

    int OnMouse(uint32_t message, int x, int y) override;
    void Draw(Canvas& canvas) override;
};

}  // namespace quivan
