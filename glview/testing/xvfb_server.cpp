/*
 * Runs an Xvfb process and inspects its screen as an ordinary X client. Start spawns the server,
 * reads the display number it reports through a pipe and turns that into display_name_. Capture
 * and MappedWindows each open their own connection to that name and close it on return, so they
 * need a successful Start first. Stop ends the process and is also the cleanup for a server that
 * reported nothing.
 */
#include "glview/testing/xvfb_server.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>

extern char** environ;

namespace quivan {

namespace {

// Lets DisplayHandle close the connection on every return path of the functions that open one.
struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

// Counts the zero bits below a channel mask: 0xff00 gives 8. A mask of 0 gives 0, because the loop
// tests for it and would otherwise never end.
int ShiftOf(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

bool XvfbServer::Start(int width, int height, std::string* why) {
    int ready[2];
    if (pipe(ready) != 0) {
        *why = "pipe failed";
        return false;
    }
    // Xvfb picks a free display number itself and writes it to this descriptor once it
    // accepts connections.
    std::string fd_text = std::to_string(ready[1]);
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // With -noreset the server keeps its state when its last client disconnects, which may happen
    // after each Capture or MappedWindows call.
    const char* argv[] = {"Xvfb",         "-displayfd", fd_text.c_str(), "-screen",  "0",
                          screen.c_str(), "-nolisten",  "tcp",           "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the read end is closed in the child. The write end has no action, so Xvfb inherits it
    // under the number passed in fd_text.
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end, or the read below would never see end of file if
    // Xvfb exits early.
    close(ready[1]);
    if (spawned != 0) {
        close(ready[0]);
        pid_ = -1;
        *why = std::string("cannot start Xvfb: ") + std::strerror(spawned);
        return false;
    }
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        // Waits in slices of 100 ms, so the 20 second deadline is tested again even when nothing
        // arrives.
        pollfd waiting{ready[0], POLLIN, 0};
        if (poll(&waiting, 1, 100) <= 0)
            continue;
        char c;
        // One byte at a time up to the newline: "99\n" leaves "99" in `number` and gives the
        // display name ":99".
        if (read(ready[0], &c, 1) != 1)
            break;
        if (c == '\n')
            break;
        number += c;
    }
    close(ready[0]);
    if (number.empty()) {
        // The process may still be running here without having reported, so it is ended and reaped
        // before the failure is returned.
        Stop();
        *why = "Xvfb did not report a display";
        return false;
    }
    display_name_ = ":" + number;
    return true;
}

// May be called repeatedly: pid_ becomes -1 after the wait, so the destructor does nothing after
// an explicit Stop. The wait has no time limit.
void XvfbServer::Stop() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

Screenshot XvfbServer::Capture() const {
    Screenshot shot;
    DisplayHandle display(XOpenDisplay(display_name_.c_str()));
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
    shot.pixels.resize(static_cast<size_t>(shot.width) * shot.height);
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            unsigned long value = XGetPixel(image, x, y);
            RgbPixel& pixel = shot.pixels[static_cast<size_t>(y) * shot.width + x];
            // Mask, then shift: with red_mask 0xff0000 the value 0x123456 gives 0x120000, and
            // shifted by 16 that is 0x12. The cast keeps 8 bits per channel.
            pixel.red = static_cast<uint8_t>((value & image->red_mask) >> red_shift);
            pixel.green = static_cast<uint8_t>((value & image->green_mask) >> green_shift);
            pixel.blue = static_cast<uint8_t>((value & image->blue_mask) >> blue_shift);
        }
    }
    // Frees the pixel data together with the image structure.
    XDestroyImage(image);
    return shot;
}

std::vector<WindowInfo> XvfbServer::MappedWindows() const {
    std::vector<WindowInfo> windows;
    DisplayHandle display(XOpenDisplay(display_name_.c_str()));
    if (!display)
        return windows;
    Window root = DefaultRootWindow(display.get());
    Window root_back, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    // Lists only the direct children of the root, so windows nested inside them do not appear.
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
        info.x = attributes.x;
        info.y = attributes.y;
        info.width = attributes.width;
        info.height = attributes.height;
        windows.push_back(info);
    }
    if (children)
        XFree(children);
    return windows;
}

}  // namespace quivan
