// CImageButton: a picture button with three pictures (normal, hover, pressed) stretched into
// its picture rectangle and a centred text in a separate text rectangle. A click is a press
// and a release inside the picture rectangle.
#pragma once

#include <memory>

#include "host/controls/image_control.h"

namespace quivan {

constexpr uint32_t kButtonTextColour = 0xFFDDECEC;

class CImageButton : public CImageStatic {
public:
    enum class Look { kNormal, kHover, kPressed };

    CImageButton(std::u16string_view text, std::unique_ptr<Picture> normal,
                 std::unique_ptr<Picture> hover, std::unique_ptr<Picture> pressed,
                 uint32_t command_id, ControlHost* host, const FontSpec& font,
                 const RectF& picture_rect, const RectF& text_rect);

    int OnMouse(uint32_t message, int x, int y) override;
    bool OnMouseLeave() override;
    void Draw(Canvas& canvas) override;
    // Moves the picture rectangle; the text rectangle is scaled component by component by
    // the ratio of the new to the old picture rectangle.
    void SetRect(float x, float y, float w, float h) override;
    // The picture rectangle.
    RectF GetRect() const override;
    // Clicks count only in the first width columns of the picture rectangle: for a picture
    // whose right part is transparent and lies under the next control.
    void SetClickWidth(float width) { click_width_ = width; }

    Look CurrentLook() const { return look_; }
    RectF TextRect() const { return rect_; }

private:
    const Picture* CurrentPicture() const;
    void Show(Look look) { look_ = look; }

    std::unique_ptr<Picture> normal_;
    std::unique_ptr<Picture> hover_;
    std::unique_ptr<Picture> pressed_picture_;
    Look look_ = Look::kNormal;
    RectF picture_rect_;
    float click_width_ = 0;  // 0: the whole picture rectangle
};

}  // namespace quivan
