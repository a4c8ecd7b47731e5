#include "host/dispatch/usage_to_scan.h"

#include <array>

namespace quivan {
namespace {

// Usages 0x04 to 0x45, in usage order; 0 where the usage has no translation here (0x32).
constexpr std::array<uint8_t, 0x46 - 0x04> kMainBlock = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24,  // a-j
    0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14,  // k-t
    0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,                          // u-z
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,  // 1-9, 0
    0x1C, 0x01, 0x0E, 0x0F, 0x39,                                // Enter Esc Backspace Tab Space
    0x0C, 0x0D, 0x1A, 0x1B, 0x2B,                                // - = [ ] backslash
    0x00,                                                        // 0x32 (non-US #) not sent
    0x27, 0x28, 0x29, 0x33, 0x34, 0x35,                          // ; ' ` , . /
    0x3A,                                                        // Caps Lock
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44,  // F1-F10
    0x57, 0x58,                                                  // F11 F12
};

}  // namespace

ScanCode MapUsageToScan(uint8_t usage) {
    if (usage >= 0x04 && usage <= 0x45) {
        return {kMainBlock[usage - 0x04], false};
    }
    switch (usage) {
        case 0x46:
            return {0xE037, true};  // Print Screen
        case 0x4C:
            return {0xE053, true};  // Delete
        case 0x4F:
            return {0xE04D, true};  // Right
        case 0x50:
            return {0xE04B, true};  // Left
        case 0x51:
            return {0xE050, true};  // Down
        case 0x52:
            return {0xE048, true};  // Up
        case 0x58:
            return {0xE01C, true};  // keypad Enter
        case 0xE0:
            return {0x1D, false};  // Left Control
        case 0xE1:
            return {0x2A, false};  // Left Shift
        case 0xE2:
            return {0x38, false};  // Left Alt
        case 0xE3:
            return {0xE05B, true};  // Left GUI
        default:
            return {};
    }
}

}  // namespace quivan
