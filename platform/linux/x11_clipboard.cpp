#include "platform/linux/x11_clipboard.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <mutex>

#include "base/log.h"
#include "base/utf16.h"
#include "platform/linux/x11_error_handlers.h"

// Xlib last: its macros clash with names in the headers above.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
// clang-format on

namespace quivan {

struct X11Clipboard::Owner {
    Display* display = nullptr;
    Window window = 0;
    Atom clipboard = 0;
    Atom targets = 0;
    Atom utf8_string = 0;
    Atom text_plain_utf8 = 0;
    Time since = CurrentTime;
    std::string utf8;
    std::string latin1;
    int wake_read = -1;
    int wake_write = -1;

    ~Owner() {
        if (display != nullptr) {
            StopHandlingX11Errors(display);
            if (window != 0)
                XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
        if (wake_read >= 0)
            close(wake_read);
        if (wake_write >= 0)
            close(wake_write);
    }
};

namespace {

// A server time stamp: the time of a property change on our own window.
Time ServerTime(Display* display, Window window) {
    Atom property = XInternAtom(display, "QUIVAN_CLIPBOARD_TIME", False);
    XChangeProperty(display, window, property, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XWindowEvent(display, window, PropertyChangeMask, &event);
    return event.xproperty.time;
}

}  // namespace

std::string Utf16ToLatin1(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            ++i;  // one character beyond the Basic Multilingual Plane
            out.push_back('?');
        } else {
            out.push_back(unit <= 0xFF ? static_cast<char>(unit) : '?');
        }
    }
    return out;
}

X11Clipboard::X11Clipboard(std::string display_name) : display_name_(std::move(display_name)) {}

X11Clipboard::~X11Clipboard() {
    std::lock_guard lock(mutex_);
    StopOwner();
}

void X11Clipboard::StopOwner() {
    if (thread_.joinable()) {
        const char byte = 1;
        if (write(owner_->wake_write, &byte, 1) < 0) {
            // The pipe is ours and empty: a write cannot fail short of a broken process.
        }
        thread_.join();
    }
    owner_.reset();
    serving_ = false;
}

bool X11Clipboard::SetText(std::u16string_view text) {
    std::lock_guard lock(mutex_);
    StopOwner();

    auto owner = std::make_unique<Owner>();
    owner->display = XOpenDisplay(display_name_.empty() ? nullptr : display_name_.c_str());
    if (owner->display == nullptr) {
        Log("clipboard: cannot open the X display");
        return false;
    }
    Display* display = owner->display;
    // Errors on the clipboard's own connection (a requestor window that went away before its
    // answer) are expected and dropped.
    HandleX11Errors(display, nullptr);
    owner->utf8 = Utf16ToUtf8(text);
    owner->latin1 = Utf16ToLatin1(text);
    // A text that does not fit in one request would need the incremental transfer; texts
    // from the phone are far smaller.
    long max_units = XExtendedMaxRequestSize(display);
    if (max_units == 0)
        max_units = XMaxRequestSize(display);
    const size_t max_bytes = static_cast<size_t>(max_units) * 4 - 1024;
    if (owner->utf8.size() > max_bytes) {
        Log("clipboard: %zu bytes of text are more than the display takes at once (%zu)",
            owner->utf8.size(), max_bytes);
        return false;
    }
    owner->clipboard = XInternAtom(display, "CLIPBOARD", False);
    owner->targets = XInternAtom(display, "TARGETS", False);
    owner->utf8_string = XInternAtom(display, "UTF8_STRING", False);
    owner->text_plain_utf8 = XInternAtom(display, "text/plain;charset=utf-8", False);
    owner->window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, owner->window, PropertyChangeMask);
    owner->since = ServerTime(display, owner->window);
    XSetSelectionOwner(display, owner->clipboard, owner->window, owner->since);
    if (XGetSelectionOwner(display, owner->clipboard) != owner->window) {
        Log("clipboard: another program holds on to the clipboard");
        return false;
    }
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        return false;
    }
    owner->wake_read = pipe_fds[0];
    owner->wake_write = pipe_fds[1];
    owner_ = std::move(owner);
    serving_ = true;
    thread_ = std::thread([this, serving = owner_.get()] { Serve(*serving); });
    return true;
}

namespace {

// Answers one request for the selection's content: the property is written on the
// requestor's window, or the answer names no property when the target is not served.
void Answer(X11Clipboard::Owner& owner, const XSelectionRequestEvent& request) {
    Display* display = owner.display;
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    // Old clients name no property: the target's name serves as one.
    const Atom property = request.property != None ? request.property : request.target;
    const bool in_time = request.time == CurrentTime || request.time >= owner.since;
    if (request.selection == owner.clipboard && in_time) {
        const Atom target = request.target;
        if (target == owner.targets) {
            const Atom served[] = {owner.targets, owner.utf8_string, XA_STRING,
                                   owner.text_plain_utf8};
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(served), 4);
            reply.property = property;
        } else if (target == owner.utf8_string || target == owner.text_plain_utf8 ||
                   target == XA_STRING) {
            const std::string& bytes = target == XA_STRING ? owner.latin1 : owner.utf8;
            XChangeProperty(display, request.requestor, property, target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
            reply.property = property;
        }
    }
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
}

}  // namespace

void X11Clipboard::Serve(Owner& owner) {
    Display* display = owner.display;
    bool done = false;
    while (!done) {
        while (!done && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionRequest) {
                Answer(owner, event.xselectionrequest);
            } else if (event.type == SelectionClear &&
                       event.xselectionclear.selection == owner.clipboard) {
                done = true;  // another program took the clipboard
            }
        }
        if (done)
            break;
        pollfd ready[2] = {{ConnectionNumber(display), POLLIN, 0}, {owner.wake_read, POLLIN, 0}};
        if (poll(ready, 2, -1) < 0)
            continue;
        if (ready[1].revents != 0)
            break;  // asked to stop
    }
    serving_ = false;
}

}  // namespace quivan
