#include "testing/x11_window_ping.h"

#include <X11/Xlib.h>
#include <poll.h>

namespace quivan {

namespace {

// Sends one ping to window and waits for its answer on the root window.
bool Ping(Display* display, Window window, Atom protocols, Atom ping, Time stamp,
          std::chrono::steady_clock::time_point deadline) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = static_cast<long>(stamp);
    event.xclient.data.l[2] = static_cast<long>(window);
    if (!XSendEvent(display, window, False, NoEventMask, &event))
        return false;
    XFlush(display);
    const Window root = DefaultRootWindow(display);
    while (std::chrono::steady_clock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent answer;
            XNextEvent(display, &answer);
            if (answer.type == ClientMessage && answer.xclient.window == root &&
                answer.xclient.message_type == protocols &&
                static_cast<Atom>(answer.xclient.data.l[0]) == ping &&
                static_cast<Time>(answer.xclient.data.l[1]) == stamp &&
                static_cast<Window>(answer.xclient.data.l[2]) == window) {
                return true;
            }
        }
        pollfd ready{ConnectionNumber(display), POLLIN, 0};
        poll(&ready, 1, 20);
    }
    return false;
}

}  // namespace

bool WaitUntilWindowEventsHandled(const std::string& display_name, unsigned long window,
                                  std::chrono::milliseconds timeout) {
    Display* display = XOpenDisplay(display_name.c_str());
    if (display == nullptr)
        return false;
    // The answers are sent to the root window for the clients that listen for its structure
    // changes (the toolkits answer with that mask and the window manager's redirect mask).
    XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const bool answered = Ping(display, window, protocols, ping, 1, deadline) &&
                          Ping(display, window, protocols, ping, 2, deadline);
    XCloseDisplay(display);
    return answered;
}

}  // namespace quivan
