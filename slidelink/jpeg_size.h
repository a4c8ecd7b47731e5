// Reads the picture size from a JPEG file's frame header.
#pragma once

#include <filesystem>

namespace quivan::slidelink {

struct JpegSize {
    int width = 0;
    int height = 0;
};

// False when the file is not a JPEG file with a frame header.
bool ReadJpegSize(const std::filesystem::path& file, JpegSize& size);

}  // namespace quivan::slidelink
