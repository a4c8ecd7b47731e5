/*
 * Turns a contact's screen fractions into pixels and copies its id and flags into a touch point.
 */
#include "touchinject/touch_contact.h"

#include <bit>
#include <cmath>
#include <limits>

namespace quivan::touchinject {

int32_t FractionToPixel(int screen_size, float fraction) {
    const float product = static_cast<float>(screen_size) * fraction;
    if (std::isnan(product))
        return 0;
    // 2^31 is exact in float; every float below it converts.
    if (product >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    // -2^31 itself fits in int32_t, so including it here gives the same result as converting it.
    if (product <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(product);
}

// The remaining fields keep TouchPoint's defaults. Pixels are not limited to the screen: fraction
// 1.0 of a width of 1920 gives 1920, one past the last column.
TouchPoint ToTouchPoint(const ContactRecord& record, int screen_width, int screen_height) {
    TouchPoint point;
    point.pointer_id = record.pointer_id;
    point.pointer_flags = record.pointer_flags;
    point.pixel_x = FractionToPixel(screen_width, record.x);
    point.pixel_y = FractionToPixel(screen_height, record.y);
    return point;
}

}  // namespace quivan::touchinject
