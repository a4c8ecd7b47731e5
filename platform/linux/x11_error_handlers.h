// The process's X error handler. Xlib keeps one for the whole process, so every X adapter
// registers its own connections here with what it does about an error on them; an error on
// any other connection goes to the handler that was there before the first registration
// (Xlib's own, which ends the process, or a toolkit's). Safe from any thread.
#pragma once

#include <functional>
#include <string>

struct _XDisplay;

namespace quivan {

struct X11Error {
    int error_code = 0;
    int request_code = 0;
    int minor_code = 0;
    unsigned long resource = 0;
    std::string text;  // the server's name of the error code
};

using X11ErrorAction = std::function<void(const X11Error& error)>;

// From now on an error on display is handed to action (an empty one drops it), on the thread
// whose request caused it. Replaces an earlier registration of the same display.
void HandleX11Errors(_XDisplay* display, X11ErrorAction action);
// Forgets display; called before it is closed.
void StopHandlingX11Errors(_XDisplay* display);

}  // namespace quivan
