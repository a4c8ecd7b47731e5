/*
 * Draws pictures and wrapped text through a QPainter that the caller owns and keeps alive.
 * DrawText and MeasureText share the same font choice, wrap options and measuring helper, so a
 * measured extent matches what is later drawn in the same box. Both save and restore the painter,
 * so their font, pen and clip do not leak into the next call. RenderToImage runs the same canvas
 * over an off-screen image.
 */
#include "platform/qt/qt_canvas.h"

#include <QFontDatabase>
#include <QHash>
#include <QTextOption>
#include <mutex>

namespace quivan {

namespace {

QString ToQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Answers are cached for the life of the process, misses included, so a font installed later goes
// unnoticed. The lock is held during the lookup too, which keeps the shared table consistent
// between threads. An empty name counts as not installed.
bool FamilyInstalled(const QString& family) {
    static std::mutex lock;
    static QHash<QString, bool> known;
    std::lock_guard guard(lock);
    auto found = known.find(family);
    if (found != known.end())
        return found.value();
    const bool installed = !family.isEmpty() && QFontDatabase::hasFamily(family);
    known.insert(family, installed);
    return installed;
}

// Wrapped at words (anywhere within a word too long for a line), top-aligned.
QTextOption LayoutOption(TextAlignment alignment) {
    Qt::Alignment flags = Qt::AlignTop;
    switch (alignment) {
        case TextAlignment::kNear:
            flags |= Qt::AlignLeft;
            break;
        case TextAlignment::kCentre:
            flags |= Qt::AlignHCenter;
            break;
        case TextAlignment::kFar:
            flags |= Qt::AlignRight;
            break;
    }
    QTextOption option(flags);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// The laid-out text as drawText lays it out, with the painter's font, not clipped: the
// lines' height at the font's line height and the widest line, wherever they end.
TextExtent LaidOutExtent(QPainter& painter, const QRectF& box, const QString& text,
                         const QTextOption& option) {
    const QRectF laid_out = painter.boundingRect(box, text, option);
    return {static_cast<float>(laid_out.width()), static_cast<float>(laid_out.height())};
}

}  // namespace

QFont QtFontFor(const FontSpec& wanted) {
    QFont font;
    const QString family = ToQString(wanted.family);
    const QString fallback = ToQString(wanted.fallback_family);
    if (FamilyInstalled(family)) {
        font.setFamilies({family});
    } else if (FamilyInstalled(fallback)) {
        font.setFamilies({fallback});
    } else {
        font.setStyleHint(QFont::SansSerif);
        font.setFamilies({QStringLiteral("Sans Serif")});
    }
    // Qt accepts only pixel sizes above zero, so 0 or a negative size becomes 1.
    font.setPixelSize(wanted.pixel_size > 0 ? wanted.pixel_size : 1);
    font.setBold((wanted.style & kFontBold) != 0);
    font.setItalic((wanted.style & kFontItalic) != 0);
    font.setUnderline((wanted.style & kFontUnderline) != 0);
    font.setStrikeOut((wanted.style & kFontStrikeout) != 0);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void QtCanvas::DrawPicture(const Picture& picture, const RectF& destination) {
    // Only pictures of the Qt adapters can be drawn; another Picture type or a null image is
    // skipped silently. The image is scaled to fill the destination, without keeping its
    // proportions.
    const auto* qt_picture = dynamic_cast<const QtPicture*>(&picture);
    if (!qt_picture || qt_picture->Image().isNull())
        return;
    painter_.drawImage(QRectF(destination.x, destination.y, destination.w, destination.h),
                       qt_picture->Image());
}

TextExtent QtCanvas::DrawText(std::u16string_view text, const RectF& box,
                              const TextFormat& format) {
    const QTextOption option = LayoutOption(format.alignment);
    const QRectF layout_box(box.x, box.y, box.w, box.h);
    const QString shown = ToQString(text);
    painter_.save();
    painter_.setFont(QtFontFor(format.font));
    // Measured before the clip is set, and independent of it: text too tall for the box reports
    // its full height although only the part inside is drawn.
    const TextExtent extent = LaidOutExtent(painter_, layout_box, shown, option);
    // Intersecting keeps a clip the caller has already set; replacing it would let text escape
    // that area.
    painter_.setClipRect(layout_box, Qt::IntersectClip);
    // fromRgba keeps the alpha byte, so 0x80FF0000 is half-transparent red; QColor's plain QRgb
    // constructor would make it opaque.
    painter_.setPen(QColor::fromRgba(format.argb));
    painter_.drawText(layout_box, shown, option);
    painter_.restore();
    return extent;
}

TextExtent QtCanvas::MeasureText(std::u16string_view text, const RectF& box,
                                 const TextFormat& format) {
    painter_.save();
    painter_.setFont(QtFontFor(format.font));
    const TextExtent extent = LaidOutExtent(painter_, QRectF(box.x, box.y, box.w, box.h),
                                            ToQString(text), LayoutOption(format.alignment));
    painter_.restore();
    return extent;
}

void PrepareQtPainter(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

QImage RenderToImage(int width, int height, const std::function<void(Canvas&)>& paint) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before anything is blended onto it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    PrepareQtPainter(painter);
    QtCanvas canvas(painter);
    paint(canvas);
    // Painting has to end before the image is handed out, as the painter still refers to it.
    painter.end();
    return image;
}

}  // namespace quivan
