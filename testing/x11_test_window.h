// For tests: a window of the test's own on an X display that takes the input focus and
// records the key events it receives, and pastes from the clipboard as a program would.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;

namespace quivan {

struct X11KeyEvent {
    bool press = false;
    std::string key;     // the key's keysym name: "a", "Control_L", "Return"
    unsigned state = 0;  // modifier mask at the event (ShiftMask 1, ControlMask 4)
    std::chrono::steady_clock::time_point received;
};

class X11TestWindow {
public:
    X11TestWindow(const std::string& display_name, int width = 320, int height = 200);
    ~X11TestWindow();
    X11TestWindow(const X11TestWindow&) = delete;
    X11TestWindow& operator=(const X11TestWindow&) = delete;

    // True once the window is mapped.
    bool ok() const { return mapped_; }
    // Gives the window the input focus and waits until the server confirms it.
    bool Focus();

    // The next key press or release, stamped when it was read; nothing on time-out.
    std::optional<X11KeyEvent> NextKey(std::chrono::milliseconds timeout);
    // The next `count` key events as "press a" / "release Control_L"; fewer on time-out.
    std::vector<std::string> NextKeys(size_t count, std::chrono::milliseconds timeout);
    // Drops every event already received.
    void Drain();

    // Where the pointer is on the screen.
    std::pair<int, int> PointerPosition();

    // Asks the clipboard's owner for its text (UTF8_STRING); nothing when it does not answer
    // with text in time.
    std::optional<std::string> PasteClipboard(std::chrono::milliseconds timeout);

private:
    // Waits for an event of `type` (any window); false on time-out. Key events met on the way
    // are kept for NextKey.
    bool WaitForEvent(int type, std::chrono::milliseconds timeout, void* event_out);

    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    bool mapped_ = false;
    std::vector<X11KeyEvent> pending_keys_;
};

}  // namespace quivan
