// Translation of USB HID keyboard usages to PC scan codes of set 1.
#pragma once

#include <cstdint>

namespace quivan {

struct ScanCode {
    uint16_t code = 0;  // 0xE0 in the high byte for extended keys; 0 when the usage has none
    bool extended = false;
};

// The keys a phone keyboard sends: letters, digits, the main punctuation and editing keys,
// F1-F12, Print Screen, Delete, the arrows, keypad Enter and the left-hand modifiers.
// Every other usage gives scan code 0.
ScanCode MapUsageToScan(uint8_t usage);

}  // namespace quivan
