// For tests: a round trip through the X event handling of the program that owns a window. A
// toolkit that follows the desktop's window protocols answers a _NET_WM_PING as it comes to it
// among its other events, in order; once it has answered, it has handled what the X server sent
// it before (the window's map and first exposure among them).
#pragma once

#include <chrono>
#include <string>

namespace quivan {

// True once the program owning `window` on `display_name` has answered two pings, the second
// sent after the first came back (so that what it queued while handling the first batch of its
// events has been handled too); false after the time-out.
bool WaitUntilWindowEventsHandled(const std::string& display_name, unsigned long window,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace quivan
