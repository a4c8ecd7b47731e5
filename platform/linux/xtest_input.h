// InputPort on an X11 display through the XTest extension. Scan codes of set 1 become the
// server's key codes (evdev numbering + 8); virtual-key records become the key that carries
// the matching keysym. Absolute positions cover the primary monitor. The adapter owns one
// display connection and serialises every use of it, so any thread may call it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/input.h"

struct _XDisplay;

namespace quivan {

// The server key code (evdev + 8) of a set-1 scan code, 0 for an unknown code. `extended`
// or 0xE0 in the high byte select the extended keys.
int ScanCodeToX11KeyCode(uint16_t scan_code, bool extended);

class XTestInput : public InputPort {
public:
    // Connects to `display_name` (null: $DISPLAY); null when the display cannot be opened or
    // has no XTest extension.
    static std::unique_ptr<XTestInput> Open(const char* display_name = nullptr);
    ~XTestInput() override;
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;

    void InjectMouse(const MouseInput& input) override;
    void InjectKey(const KeyInput& input) override;
    bool IsCapsLockOn() override;
    uint16_t VirtualKeyToScanCode(uint16_t virtual_key) override;
    void MoveForegroundWindow(int dx, int dy) override;

    // Names the adapter asks the server about, looked up once.
    struct Atoms {
        unsigned long active_window = 0;
        unsigned long wm_state = 0;
        unsigned long maximized_vert = 0;
        unsigned long maximized_horz = 0;
        unsigned long frame_extents = 0;
        unsigned long caps_lock = 0;
    };

private:
    explicit XTestInput(_XDisplay* display);
    uint16_t VirtualKeyToScanCodeLocked(uint16_t virtual_key);
    void ClickWheel(int button, int clicks);

    std::mutex mutex_;
    _XDisplay* display_;
    Atoms atoms_;
    bool have_randr_ = false;
    // Wheel movement below one notch (120 units), kept for the next record.
    int wheel_remainder_ = 0;
};

}  // namespace quivan
