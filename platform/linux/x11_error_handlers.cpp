/*
 * Keeps a map from connection to action behind a mutex and looks it up in one Xlib error callback,
 * which the first HandleX11Errors call installs. A display without an entry falls through to the
 * handler found at that moment. Actions are held by shared_ptr, so the callback can run one while
 * another thread replaces or erases it.
 */
#include "platform/linux/x11_error_handlers.h"

#include <X11/Xlib.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace quivan {

namespace {

// Built on first use, so a registration made during static initialisation finds it ready.
std::mutex& HandlersMutex() {
    static std::mutex mutex;
    return mutex;
}

// What to do about the errors of each registered display.
std::map<Display*, std::shared_ptr<const X11ErrorAction>>& Handlers() {
    static std::map<Display*, std::shared_ptr<const X11ErrorAction>> handlers;
    return handlers;
}

std::atomic<XErrorHandler> previous_handler{nullptr};

int OnXError(Display* display, XErrorEvent* event) {
    std::shared_ptr<const X11ErrorAction> action;
    {
        std::lock_guard lock(HandlersMutex());
        auto found = Handlers().find(display);
        if (found == Handlers().end()) {
            const XErrorHandler previous = previous_handler.load();
            return previous ? previous(display, event) : 0;
        }
        action = found->second;
    }
    // Runs with the lock released, so an action may itself register or forget a display without a
    // deadlock.
    if (*action) {
        X11Error error;
        error.error_code = event->error_code;
        error.request_code = event->request_code;
        error.minor_code = event->minor_code;
        error.resource = event->resourceid;
        char text[256] = {};
        XGetErrorText(display, event->error_code, text, sizeof text);
        error.text = text;
        (*action)(error);
    }
    return 0;
}

}  // namespace

void HandleX11Errors(Display* display, X11ErrorAction action) {
    // Installing twice would return OnXError as its own previous handler, and an unregistered
    // display's error would then recurse without end.
    static std::once_flag installed;
    std::call_once(installed, [] { previous_handler = XSetErrorHandler(&OnXError); });
    auto shared = std::make_shared<const X11ErrorAction>(std::move(action));
    std::lock_guard lock(HandlersMutex());
    Handlers()[display] = std::move(shared);
}

void StopHandlingX11Errors(Display* display) {
    std::lock_guard lock(HandlersMutex());
    Handlers().erase(display);
}

}  // namespace quivan
