// Writes 8-bit greyscale pictures as PNG files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace quivan {

// Writes `height` rows of `width` bytes (0 black ... 255 white), `stride` bytes apart, to
// `path`. False when the picture is empty or the file cannot be written.
bool WriteGreyPng(const std::filesystem::path& path, int width, int height, const uint8_t* pixels,
                  std::ptrdiff_t stride);

}  // namespace quivan
