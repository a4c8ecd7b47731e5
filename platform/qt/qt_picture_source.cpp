/*
 * Turns PNG files and mono bitmaps into QtPicture objects in premultiplied 32-bit ARGB. LoadPng
 * asks PathOf for the file of a resource id, while FromBitmap works from memory alone. A file that
 * cannot be read, or a bitmap without area, gives a picture around a null QImage, so the caller
 * still receives an object.
 */
#include "platform/qt/qt_picture_source.h"

#include <string>

#include "base/log.h"
#include "platform/qt/qt_canvas.h"

namespace quivan {

std::filesystem::path QtPictureSource::PathOf(int resource_id) const {
    const std::string name = name_of_ ? name_of_(resource_id) : std::string();
    // An id without a name gives an empty path, not "folder/.png"; LoadPng tests for that before
    // it touches the disk.
    return name.empty() ? std::filesystem::path() : folder_ / (name + ".png");
}

std::unique_ptr<Picture> QtPictureSource::LoadPng(int resource_id) {
    const std::filesystem::path path = PathOf(resource_id);
    QImage image;
    if (path.empty() || !image.load(QString::fromStdString(path.string()), "PNG")) {
        Log("pictures: PNG %d (%s) cannot be read; it draws nothing", resource_id,
            path.string().c_str());
        return std::make_unique<QtPicture>(QImage());
    }
    return std::make_unique<QtPicture>(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

std::unique_ptr<Picture> QtPictureSource::FromBitmap(const MonoBitmap& bitmap) {
    if (bitmap.Width() == 0 || bitmap.Height() == 0)
        return std::make_unique<QtPicture>(QImage());
    // The grey levels are copied out of the bitmap, which the picture does not outlive.
    const QImage grey(bitmap.Pixels(), bitmap.Width(), bitmap.Height(), bitmap.Stride(),
                      QImage::Format_Grayscale8);
    return std::make_unique<QtPicture>(grey.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

}  // namespace quivan
