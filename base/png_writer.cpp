/*
 * Checks the picture's measures, then hands it to libpng's simplified API through a shared helper;
 * the two public functions differ in the pixel format and the smallest stride they accept.
 */
#include "base/png_writer.h"

#include <png.h>

#include <cstring>

namespace quivan {

namespace {

bool WritePng(const std::filesystem::path& path, int width, int height, const uint8_t* pixels,
              std::ptrdiff_t stride, png_uint_32 format) {
    png_image image;
    // The simplified API expects a zeroed structure with its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    const int written = png_image_write_to_file(&image, path.string().c_str(), 0, pixels,
                                                static_cast<png_int_32>(stride), nullptr);
    png_image_free(&image);
    return written != 0;
}

}  // namespace

bool WriteGreyPng(const std::filesystem::path& path, int width, int height, const uint8_t* pixels,
                  std::ptrdiff_t stride) {
    // As width is positive by then, the last test also refuses a negative stride.
    if (width <= 0 || height <= 0 || pixels == nullptr || stride < width)
        return false;
    return WritePng(path, width, height, pixels, stride, PNG_FORMAT_GRAY);
}

bool WriteRgbPng(const std::filesystem::path& path, int width, int height, const uint8_t* pixels,
                 std::ptrdiff_t stride) {
    // Dividing the stride avoids an overflow of width * 3. Width 100 needs a stride of 300, since
    // 299 / 3 is 99.
    if (width <= 0 || height <= 0 || pixels == nullptr || stride / 3 < width)
        return false;
    // libpng counts the row stride in components, one byte each here.
    return WritePng(path, width, height, pixels, stride, PNG_FORMAT_RGB);
}

}  // namespace quivan
