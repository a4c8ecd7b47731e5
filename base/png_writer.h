// Writes 8-bit greyscale and 24-bit colour pictures as PNG files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace quivan {

// Writes `height` rows of `width` bytes (0 black ... 255 white), `stride` bytes apart, to
// `path`. False when the picture is empty or the file cannot be written.
bool WriteGreyPng(const std::filesystem::path& path, int width, int height, const uint8_t* pixels,
                  std::ptrdiff_t stride);

// Writes `height` rows of `width` pixels of 3 bytes each (red, green, blue), top row first,
// `stride` bytes apart, to `path`. False when the picture is empty or the file cannot be
// written.
bool WriteRgbPng(const std::filesystem::path& path, int width, int height, const uint8_t* pixels,
                 std::ptrdiff_t stride);

}  // namespace quivan
