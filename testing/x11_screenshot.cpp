/*
 * Opens a connection to the display for each call and closes it on return, so nothing is kept
 * between calls. CaptureScreen fetches the root window's image and splits each pixel value into
 * colours with the masks that the image carries. MappedTopLevelWindows walks the root's direct
 * children and keeps the viewable ones.
 */
#include "testing/x11_screenshot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace quivan {
namespace {

// Lets unique_ptr close the connection on each return path; it is not called for null, so a failed
// XOpenDisplay closes nothing.
struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

// Counts the zero bits below the lowest set bit: 0xff0000 gives 16, 0xff00 gives 8, 0xff gives 0.
// Without the test for zero, an empty mask would loop forever.
int ShiftOf(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

Screenshot CaptureScreen(const std::string& display_name) {
    Screenshot shot;
    DisplayHandle display(XOpenDisplay(display_name.c_str()));
    if (!display)
        return shot;
    Window root = DefaultRootWindow(display.get());
    XWindowAttributes attributes{};
    XGetWindowAttributes(display.get(), root, &attributes);
    XImage* image = XGetImage(display.get(), root, 0, 0, attributes.width, attributes.height,
                              AllPlanes, ZPixmap);
    if (!image)
        return shot;
    int red_shift = ShiftOf(image->red_mask);
    int green_shift = ShiftOf(image->green_mask);
    int blue_shift = ShiftOf(image->blue_mask);
    shot.width = attributes.width;
    shot.height = attributes.height;
    // The cast comes first so that the product is worked out in size_t, not int.
    shot.pixels.resize(static_cast<size_t>(shot.width) * shot.height);
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            unsigned long value = XGetPixel(image, x, y);
            RgbPixel& pixel = shot.pixels[static_cast<size_t>(y) * shot.width + x];
            // With a red mask of 0xff0000, the value 0x123456 becomes 0x120000 and, shifted by 16,
            // 0x12.
            pixel.red = static_cast<uint8_t>((value & image->red_mask) >> red_shift);
            pixel.green = static_cast<uint8_t>((value & image->green_mask) >> green_shift);
            pixel.blue = static_cast<uint8_t>((value & image->blue_mask) >> blue_shift);
        }
    }
    XDestroyImage(image);
    return shot;
}

std::vector<WindowInfo> MappedTopLevelWindows(const std::string& display_name) {
    std::vector<WindowInfo> windows;
    DisplayHandle display(XOpenDisplay(display_name.c_str()));
    if (!display)
        return windows;
    Window root = DefaultRootWindow(display.get());
    Window root_back, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display.get(), root, &root_back, &parent, &children, &count))
        return windows;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display.get(), children[i], &attributes) ||
            attributes.map_state != IsViewable) {
            continue;
        }
        WindowInfo info;
        char* name = nullptr;
        // A window without a name is still listed, with an empty title.
        if (XFetchName(display.get(), children[i], &name) && name) {
            info.title = name;
            XFree(name);
        }
        // These are relative to the parent, here the root, so they are screen coordinates.
        info.x = attributes.x;
        info.y = attributes.y;
        info.width = attributes.width;
        info.height = attributes.height;
        windows.push_back(info);
    }
    // children stays null when the root has none.
    if (children)
        XFree(children);
    return windows;
}

}  // namespace quivan
