// InputPort: injects synthetic input. Records carry the values of the Windows input API so
// that callers read like the protocol they implement; adapters translate.
#pragma once

#include <cstdint>

namespace quivan {

// Mouse record flags.
enum MouseFlags : uint32_t {
    kMouseMove = 0x0001,
    kMouseLeftDown = 0x0002,
    kMouseLeftUp = 0x0004,
    kMouseRightDown = 0x0008,
    kMouseRightUp = 0x0010,
    kMouseMiddleDown = 0x0020,
    kMouseMiddleUp = 0x0040,
    kMouseWheel = 0x0800,
    kMouseAbsolute = 0x8000,
};

// Keyboard record flags.
enum KeyFlags : uint32_t {
    kKeyExtended = 0x0001,
    kKeyUp = 0x0002,
    kKeyScanCode = 0x0008,
};

struct MouseInput {
    int32_t dx = 0;  // relative pixels, or 0..65535 over the primary screen with kMouseAbsolute
    int32_t dy = 0;
    int32_t mouse_data = 0;  // wheel units (120 per notch)
    uint32_t flags = 0;
};

struct KeyInput {
    uint16_t virtual_key = 0;  // used when kKeyScanCode is not set
    uint16_t scan_code = 0;
    uint32_t flags = 0;
};

class InputPort {
public:
    virtual ~InputPort() = default;
    virtual void InjectMouse(const MouseInput& input) = 0;
    virtual void InjectKey(const KeyInput& input) = 0;
    virtual bool IsCapsLockOn() = 0;
    // Scan code of a virtual key, 0 when it has none.
    virtual uint16_t VirtualKeyToScanCode(uint16_t virtual_key) = 0;
    // Moves the foreground window by (dx, dy) unless it is maximised.
    virtual void MoveForegroundWindow(int dx, int dy) = 0;
};

}  // namespace quivan
