/*
 * Checks the pixel conversion against a table of sizes and fractions, and then the whole touch
 * point made from one record.
 */
#include "touchinject/touch_contact.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace quivan::touchinject {
namespace {

TEST(TouchContact, PixelIsTheSinglePrecisionProductTruncated) {
    struct Case {
        int size;
        float fraction;
        int32_t pixel;
    };
    // The rows run from ordinary products to the edges: 1366 x 0.9999 is about 1365.86 and drops
    // to 1365, while the last three cover NaN and an overflow in each direction.
    const Case cases[] = {
        {1920, 0.5f, 960},
        {1080, 0.25f, 270},
        {1366, 0.9999f, 1365},
        {1366, 1.0f, 1366},
        {1366, 0.0f, 0},
        {768, 0.0013f, 0},    // 0.998: toward zero
        {1920, -0.001f, -1},  // -1.92: toward zero
        {1920, std::numeric_limits<float>::quiet_NaN(), 0},
        {1920, std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max()},
        {1920, -1e30f, std::numeric_limits<int32_t>::min()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FractionToPixel(c.size, c.fraction), c.pixel) << c.size << " x " << c.fraction;
    }
}

TEST(TouchContact, TouchPointCarriesIdFlagsAndOrientation) {
    const TouchPoint point = ToTouchPoint({7, 0x10006, 0.5f, 0.25f}, 1920, 1080);
    // Sets every field to a literal number, so a changed default or constant in the header makes
    // the comparison fail.
    TouchPoint expected;
    expected.pointer_type = 2;
    expected.pointer_id = 7;
    expected.pointer_flags = 0x10006;
    expected.pixel_x = 960;
    expected.pixel_y = 270;
    expected.touch_flags = 0;
    expected.touch_mask = 2;
    expected.orientation = 90;
    EXPECT_EQ(point, expected);
}

}  // namespace
}  // namespace quivan::touchinject
