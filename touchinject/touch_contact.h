// Touch points made of the contact records the phone sends (protocol/touch.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/touch.h"

namespace quivan::touchinject {

// Values of the system's touch injection records.
inline constexpr uint32_t kPointerTypeTouch = 2;      // PT_TOUCH
inline constexpr uint32_t kTouchFlagNone = 0;         // TOUCH_FLAG_NONE
inline constexpr uint32_t kTouchMaskOrientation = 2;  // TOUCH_MASK_ORIENTATION
inline constexpr uint32_t kTouchOrientation = 90;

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

// screen_size x fraction in single precision, truncated toward zero. A product outside the
// 32-bit range is held at its end, and NaN gives 0, as a conversion outside the range has no
// defined result.
int32_t FractionToPixel(int screen_size, float fraction);

TouchPoint ToTouchPoint(const ContactRecord& record, int screen_width, int screen_height);

}  // namespace quivan::touchinject
