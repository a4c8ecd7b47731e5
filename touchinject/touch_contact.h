// Touch contacts: the 16-byte records the phone sends and the touch points made of them.
//
// Record, four big-endian 32-bit fields: pointer identifier, pointer flags (the
// POINTER_FLAG_ bits of the system's touch injection, passed through), x and y as
// single-precision fractions of the screen's width and height.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quivan {

inline constexpr size_t kContactRecordSize = 16;

// Values of the system's touch injection records.
inline constexpr uint32_t kPointerTypeTouch = 2;      // PT_TOUCH
inline constexpr uint32_t kTouchFlagNone = 0;         // TOUCH_FLAG_NONE
inline constexpr uint32_t kTouchMaskOrientation = 2;  // TOUCH_MASK_ORIENTATION
inline constexpr uint32_t kTouchOrientation = 90;

struct ContactRecord {
    uint32_t pointer_id = 0;
    uint32_t pointer_flags = 0;
    float x = 0;  // 0.0 left edge, 1.0 right edge
    float y = 0;  // 0.0 top, 1.0 bottom
};

// One touch point of an injected frame, with the fields the system's record needs; everything
// else in that record stays zero.
struct TouchPoint {
    uint32_t pointer_type = kPointerTypeTouch;
    uint32_t pointer_id = 0;
    uint32_t pointer_flags = 0;
    int32_t pixel_x = 0;
    int32_t pixel_y = 0;
    uint32_t touch_flags = kTouchFlagNone;
    uint32_t touch_mask = kTouchMaskOrientation;
    uint32_t orientation = kTouchOrientation;
    bool operator==(const TouchPoint&) const = default;
};

ContactRecord ParseContactRecord(const uint8_t* record);

// screen_size x fraction in single precision, truncated toward zero. A product outside the
// 32-bit range is held at its end, and NaN gives 0, as a conversion outside the range has no
// defined result.
int32_t FractionToPixel(int screen_size, float fraction);

TouchPoint ToTouchPoint(const ContactRecord& record, int screen_width, int screen_height);

}  // namespace quivan
