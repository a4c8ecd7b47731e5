/*
 * Acts as a plain X client that reports what reaches it: key events, the focus, the pointer
 * position and the clipboard text. WaitForEvent and NextKey read the same Xlib queue, so
 * WaitForEvent puts the keys it passes over into pending_keys_, and NextKey serves those first;
 * that keeps keys in their order of arrival. A null display_ marks a failed connection.
 */
#include "testing/x11_test_window.h"

#include <poll.h>

#include <cstring>

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on

namespace quivan {
namespace {

using Clock = std::chrono::steady_clock;

X11KeyEvent DescribeKey(XKeyEvent& event) {
    X11KeyEvent key;
    key.press = event.type == KeyPress;
    key.state = event.state;
    // The moment the event is taken off Xlib's queue, not the server's time stamp; a key that
    // waited in the queue gets a later time.
    key.received = Clock::now();
    // The keysym without modifiers, so that Shift+a still reads "a".
    KeySym keysym = XLookupKeysym(&event, 0);
    const char* name = XKeysymToString(keysym);
    // XKeysymToString returns null for a keysym it has no name for.
    key.key = name ? name : "?";
    return key;
}

}  // namespace

X11TestWindow::X11TestWindow(const std::string& display_name, int width, int height) {
    display_ = XOpenDisplay(display_name.c_str());
    if (display_ == nullptr)
        return;
    window_ =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0,
                            static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0, 0);
    // Selected before the window is mapped, or the MapNotify awaited below could be missed.
    XSelectInput(display_, window_,
                 KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask);
    XStoreName(display_, window_, "quivan test window");
    XMapRaised(display_, window_);
    XEvent event;
    mapped_ = WaitForEvent(MapNotify, std::chrono::seconds(3), &event);
}

X11TestWindow::~X11TestWindow() {
    if (display_ != nullptr)
        XCloseDisplay(display_);
}

bool X11TestWindow::Focus() {
    // Setting the focus to a window that is not viewable is an X error, and Xlib's default handler
    // ends the process on one.
    if (!mapped_)
        return false;
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
    Window focus = 0;
    int revert = 0;
    // XSetInputFocus reports no result, so the focus is read back to see whether the window got
    // it.
    XGetInputFocus(display_, &focus, &revert);
    return focus == window_;
}

// event_out must point to room for a whole XEvent. Events of other types are dropped, except keys;
// when type is itself KeyPress or KeyRelease, the match goes to the caller and not into
// pending_keys_.
bool X11TestWindow::WaitForEvent(int type, std::chrono::milliseconds timeout, void* event_out) {
    if (display_ == nullptr)
        return false;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == type) {
                std::memcpy(event_out, &event, sizeof event);
                return true;
            }
            if (event.type == KeyPress || event.type == KeyRelease) {
                pending_keys_.push_back(DescribeKey(event.xkey));
            }
        }
        // Worked out anew each round, because poll also wakes for events that do not match. A rest
        // below one millisecond rounds down to 0 and counts as over.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd ready{ConnectionNumber(display_), POLLIN, 0};
        poll(&ready, 1, static_cast<int>(left.count()));
    }
}

// Looks at both queues before it checks the time, so a time-out of 0 still returns a key that is
// already here.
std::optional<X11KeyEvent> X11TestWindow::NextKey(std::chrono::milliseconds timeout) {
    if (display_ == nullptr)
        return std::nullopt;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // These were taken off Xlib's queue earlier than anything still in it, so they go first.
        if (!pending_keys_.empty()) {
            X11KeyEvent key = pending_keys_.front();
            pending_keys_.erase(pending_keys_.begin());
            return key;
        }
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == KeyPress || event.type == KeyRelease)
                return DescribeKey(event.xkey);
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd ready{ConnectionNumber(display_), POLLIN, 0};
        poll(&ready, 1, static_cast<int>(left.count()));
    }
}

// One deadline covers all the keys: with 500 ms and a first key after 200, the second has 300
// left. The entries read like "press a" and "release a"; on a time-out the list is shorter than
// count.
std::vector<std::string> X11TestWindow::NextKeys(size_t count, std::chrono::milliseconds timeout) {
    std::vector<std::string> keys;
    const auto deadline = Clock::now() + timeout;
    while (keys.size() < count) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        auto key = NextKey(left.count() > 0 ? left : std::chrono::milliseconds(0));
        if (!key)
            break;
        keys.push_back((key->press ? "press " : "release ") + key->key);
    }
    return keys;
}

void X11TestWindow::Drain() {
    if (display_ == nullptr)
        return;
    // XSync waits until the server has handled the requests so far, so events they caused are in
    // the queue and get discarded too.
    XSync(display_, False);
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
    }
    // Keys that WaitForEvent set aside would otherwise turn up in the next NextKey.
    pending_keys_.clear();
}

std::pair<int, int> X11TestWindow::PointerPosition() {
    if (display_ == nullptr)
        return {-1, -1};
    Window root = 0;
    Window child = 0;
    int x = -1;
    int y = -1;
    int window_x = 0;
    int window_y = 0;
    unsigned mask = 0;
    // x and y come back relative to the root, so they are screen coordinates; the window_ pair is
    // not used.
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &window_x,
                  &window_y, &mask);
    return {x, y};
}

// Asks the clipboard's owner to store its text as UTF-8 in a property of this window, waits for
// the SelectionNotify that answers, then reads the property.
std::optional<std::string> X11TestWindow::PasteClipboard(std::chrono::milliseconds timeout) {
    if (display_ == nullptr)
        return std::nullopt;
    Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
    Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom property = XInternAtom(display_, "QUIVAN_TEST_PASTE", False);
    XConvertSelection(display_, clipboard, utf8, property, window_, CurrentTime);
    XFlush(display_);
    XEvent event;
    if (!WaitForEvent(SelectionNotify, timeout, &event))
        return std::nullopt;
    // The answer names no property when the clipboard has no owner or the owner cannot supply
    // UTF-8.
    if (event.xselection.property == None)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::optional<std::string> text;
    // The length counts units of four bytes, so 1 << 24 allows 64 MiB. True deletes the property
    // once it is read to the end. An answer of another type, such as INCR for a transfer in
    // pieces, leaves text empty.
    if (XGetWindowProperty(display_, window_, property, 0, 1 << 24, True, AnyPropertyType, &type,
                           &format, &count, &remaining, &data) == Success &&
        type == utf8 && format == 8) {
        // count is in items of the given format, so with format 8 it is the length in bytes.
        text = std::string(reinterpret_cast<char*>(data), count);
    }
    if (data != nullptr)
        XFree(data);
    return text;
}

}  // namespace quivan
