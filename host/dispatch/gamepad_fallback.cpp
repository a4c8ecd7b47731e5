/*
 * Turns the state in each gamepad report into key events. Each axis falls into one of three zones,
 * and the held flags turn zones into changes: Press and Release inject only when the flag flips,
 * so an unchanged stick sends nothing more. When the stick crosses over, the opposite arrow is
 * released before the new one is pressed, so the two arrows of an axis are not down together.
 */
#include "host/dispatch/gamepad_fallback.h"

#include "base/byte_order.h"

namespace quivan {
namespace {

// The arrow codes have 0xE0 in the high byte, and SendArrow adds the extended flag; the button key
// has neither.
constexpr uint16_t kScanLeft = 0xE04B;
constexpr uint16_t kScanRight = 0xE04D;
constexpr uint16_t kScanUp = 0xE048;
constexpr uint16_t kScanDown = 0xE050;
constexpr uint16_t kScanButton = 0x31;  // N

// Beyond this distance from the centre the horizontal axis presses an arrow.
constexpr int kHorizontalDeadZone = 12383;
// The vertical axis presses Down at or below the first value, Up at or above the second.
constexpr int kDownAtOrBelow = 109;
// Values from 110 to 146 are the neutral zone, centred on 128.
constexpr int kUpAtOrAbove = 147;

void SendArrow(InputPort& port, uint16_t scan, bool up) {
    KeyInput key;
    key.scan_code = scan;
    key.flags = kKeyScanCode | kKeyExtended | (up ? kKeyUp : 0u);
    port.InjectKey(key);
}

void Press(InputPort& port, uint16_t scan, bool& held) {
    if (!held) {
        SendArrow(port, scan, false);
        held = true;
    }
}

void Release(InputPort& port, uint16_t scan, bool& held) {
    if (held) {
        SendArrow(port, scan, true);
        held = false;
    }
}

}  // namespace

void GamepadFallback::Apply(std::span<const uint8_t, kGamepadReportSize> report, InputPort& port) {
    // The horizontal axis is a signed little-endian 16-bit value around 0, the vertical one an
    // unsigned byte in which larger means up. For x, -12383 still counts as centred and -12384
    // presses Left.
    const int x = static_cast<int16_t>(ReadLE16(&report[4]));
    const int y = report[3];

    if (x < -kHorizontalDeadZone) {
        Release(port, kScanRight, right_held_);
        Press(port, kScanLeft, left_held_);
    } else if (x > kHorizontalDeadZone) {
        Release(port, kScanLeft, left_held_);
        Press(port, kScanRight, right_held_);
    } else {
        Release(port, kScanLeft, left_held_);
        Release(port, kScanRight, right_held_);
    }

    if (y <= kDownAtOrBelow) {
        Release(port, kScanUp, up_held_);
        Press(port, kScanDown, down_held_);
    } else if (y >= kUpAtOrAbove) {
        Release(port, kScanDown, down_held_);
        Press(port, kScanUp, up_held_);
    } else {
        Release(port, kScanUp, up_held_);
        Release(port, kScanDown, down_held_);
    }

    KeyInput button;
    button.scan_code = kScanButton;
    // button_held_ is not tested before pressing, so each report with the bit set sends another
    // key down. The flag only ensures that a release follows an earlier press, and follows it
    // once.
    if (report[1] & 0x01) {
        button_held_ = true;
        button.flags = kKeyScanCode;
        port.InjectKey(button);
    } else if (button_held_) {
        button_held_ = false;
        button.flags = kKeyScanCode | kKeyUp;
        port.InjectKey(button);
    }
}

}  // namespace quivan
