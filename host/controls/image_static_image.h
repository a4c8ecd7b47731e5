// CImageStaticImage: a text with a picture at its natural size left of the text box,
// centred on the box vertically.
#pragma once

#include <memory>

#include "host/controls/image_control.h"

namespace quivan {

class CImageStaticImage : public CImageStatic {
public:
    using CImageStatic::CImageStatic;

    // The creator supplies the picture after construction; the control owns it.
    void SetPicture(std::unique_ptr<Picture> picture) { picture_ = std::move(picture); }
    // Where the picture is drawn: (x - width - 10, y + h / 2 - floor(height / 2)).
    RectF PictureRect() const;
    void Draw(Canvas& canvas) override;

private:
    std::unique_ptr<Picture> picture_;
};

}  // namespace quivan
