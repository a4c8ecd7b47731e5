// InputPort: injects synthetic input. Records carry the values of the Windows input API (mouse
// and key flags, scan codes of set 1, virtual-key codes) so that callers read like the
// protocol they implement; adapters translate.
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

// Virtual-key codes the host sends or asks about.
enum VirtualKey : uint16_t {
    kVkShift = 0x10,
    kVkBrowserBack = 0xA6,
    kVkBrowserForward = 0xA7,
    kVkBrowserRefresh = 0xA8,
    kVkBrowserStop = 0xA9,
    kVkBrowserSearch = 0xAA,
    kVkBrowserFavorites = 0xAB,
    kVkBrowserHome = 0xAC,
    kVkVolumeMute = 0xAD,
    kVkVolumeDown = 0xAE,
    kVkVolumeUp = 0xAF,
    kVkMediaNextTrack = 0xB0,
    kVkMediaPrevTrack = 0xB1,
    kVkMediaStop = 0xB2,
    kVkMediaPlayPause = 0xB3,
    kVkLaunchMail = 0xB4,
    kVkLaunchApp1 = 0xB6,
};

// One mouse record. Button flags act once per record: a DOWN presses the button, an UP
// releases it.
struct MouseInput {
    // Relative movement in pixels, or with kMouseAbsolute a position in 0..65535 over the
    // primary screen. Used only with kMouseMove.
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t mouse_data = 0;  // wheel movement with kMouseWheel, 120 per notch, > 0 forward
    uint32_t flags = 0;
};

// One key record: by scan code of set 1 with kKeyScanCode (extended keys carry 0xE0 in the
// high byte and kKeyExtended), else by virtual-key code.
struct KeyInput {
    uint16_t virtual_key = 0;
    uint16_t scan_code = 0;
    uint32_t flags = 0;
};

class InputPort {
public:
    virtual ~InputPort() = default;
    // One record each; a record that names no key or button the platform knows does nothing.
    virtual void InjectMouse(const MouseInput& input) = 0;
    virtual void InjectKey(const KeyInput& input) = 0;
    // True when Caps Lock is toggled on or held down.
    virtual bool IsCapsLockOn() = 0;
    // Scan code of a virtual key on the current layout (0xE0 in the high byte for extended
    // keys), 0 when it has none.
    virtual uint16_t VirtualKeyToScanCode(uint16_t virtual_key) = 0;
    // Moves the foreground window by (dx, dy), keeping its size and stacking order, unless
    // there is none or it is maximised.
    virtual void MoveForegroundWindow(int dx, int dy) = 0;
};

}  // namespace quivan
