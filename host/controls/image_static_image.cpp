/*
 * Places an optional picture 10 pixels left of the text box and draws it after the text, computing
 * its position from the current rectangle at each draw.
 */
#include "host/controls/image_static_image.h"

namespace quivan {

RectF CImageStaticImage::PictureRect() const {
    if (!picture_)
        return {};
    const float width = static_cast<float>(picture_->Width());
    const float height = static_cast<float>(picture_->Height());
    return {rect_.x - width - 10,
            rect_.y + rect_.h * 0.5f - static_cast<float>(picture_->Height() / 2), width, height};
}

void CImageStaticImage::Draw(Canvas& canvas) {
    CImageStatic::Draw(canvas);
    if (picture_)
        canvas.DrawPicture(*picture_, PictureRect());
}

}  // namespace quivan
