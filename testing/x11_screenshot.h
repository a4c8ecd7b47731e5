// For tests: what an X display shows, read from outside the program under test — the whole
// screen as RGB pixels, and the mapped top-level windows with their titles and geometry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quivan {

struct RgbPixel {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<RgbPixel> pixels;  // top row first
    RgbPixel At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Geometry of a mapped top-level window.
struct WindowInfo {
    std::string title;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The whole screen of `display_name` (":N"), or an empty screenshot when it cannot be read.
Screenshot CaptureScreen(const std::string& display_name);

// The viewable children of the root window of `display_name` and their titles; empty when the
// display cannot be opened.
std::vector<WindowInfo> MappedTopLevelWindows(const std::string& display_name);

}  // namespace quivan
