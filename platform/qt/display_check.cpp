// Whether windows can be shown, asked before Qt is started (it gives up the process when it
// cannot reach its display). No Qt header here: Xlib's macros clash with Qt's names.
#include "platform/qt/display_check.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

namespace quivan {

bool CanShowWindows(std::string& reason) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0 &&
        std::strncmp(platform, "wayland", 7) != 0) {
        return true;  // offscreen, minimal, vnc ...: no display needed
    }
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland && !(platform && std::strncmp(platform, "xcb", 3) == 0))
        return true;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        reason = "no display (DISPLAY is not set)";
        return false;
    }
    Display* connection = XOpenDisplay(display);
    if (!connection) {
        reason = std::string("the display ") + display + " cannot be opened";
        return false;
    }
    XCloseDisplay(connection);
    return true;
}

}  // namespace quivan
