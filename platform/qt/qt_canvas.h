// Canvas over a QPainter, and the picture type the Qt adapters hand out.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <functional>

#include "platform/canvas.h"

namespace quivan {

class QtPicture : public Picture {
public:
    explicit QtPicture(QImage image) : image_(std::move(image)) {}
    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    const QImage& Image() const { return image_; }

private:
    QImage image_;
};

// The font of a FontSpec: its family when installed, else its fallback family, else the
// generic sans-serif family; pixel size and style bits as given.
QFont QtFontFor(const FontSpec& wanted);

class QtCanvas : public Canvas {
public:
    // The painter should have antialiasing and smooth picture scaling on.
    explicit QtCanvas(QPainter& painter) : painter_(painter) {}

    void DrawPicture(const Picture& picture, const RectF& destination) override;
    TextExtent DrawText(std::u16string_view text, const RectF& box,
                        const TextFormat& format) override;
    TextExtent MeasureText(std::u16string_view text, const RectF& box,
                           const TextFormat& format) override;

private:
    QPainter& painter_;
};

// Sets the painter up as the drawn windows paint: antialiased shapes, text and scaling.
void PrepareQtPainter(QPainter& painter);

// Paints into a transparent ARGB picture of width x height.
QImage RenderToImage(int width, int height, const std::function<void(Canvas&)>& paint);

}  // namespace quivan
