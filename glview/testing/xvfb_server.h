// For tests: a virtual X display of its own (Xvfb on a free display number, chosen by the
// server itself) and screenshots of it.
#pragma once

#include <sys/types.h>

#include <chrono>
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

class XvfbServer {
  public:
    XvfbServer() = default;
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer() { Stop(); }

    // Starts Xvfb with one screen of width x height x 24 and waits until it takes clients.
    bool Start(int width, int height, std::string* why);
    // Ends the server started here and waits for it.
    void Stop();

    // ":N"
    const std::string& display_name() const { return display_name_; }

    // The whole screen, or an empty screenshot when it cannot be read.
    Screenshot Capture() const;
    // The mapped top-level windows and their titles.
    std::vector<WindowInfo> MappedWindows() const;

  private:
    pid_t pid_ = -1;
    std::string display_name_;
};

}  // namespace quivan
