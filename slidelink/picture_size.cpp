/*
 * Fits a requested picture size to a slide's shape and converts office lengths to points, as plain
 * arithmetic without state.
 */
#include "slidelink/picture_size.h"

namespace quivan::slidelink {

PictureSize FitPictureSize(int width, int height, float slide_width, float slide_height) {
    // Written as negated comparisons so that NaN is turned away along with zero and negative
    // sizes.
    if (!(slide_width > 0.0f) || !(slide_height > 0.0f))
        return {width, height};
    if (static_cast<float>(width) > slide_width)
        width = static_cast<int>(slide_width);
    // For example, 640 on a 960 x 540 slide gives 640 * 540 / 960 = 360.
    const float fitted = static_cast<float>(width) * slide_height / slide_width;
    // Converting a float outside the int range is undefined, so such a height is not converted and
    // the asked one stays.
    if (!(fitted > -2147483648.0f && fitted < 2147483648.0f))
        return {width, height};
    return {width, static_cast<int>(fitted)};
}

float HundredthMillimetresToPoints(int length) {
    return static_cast<float>(length) * 72.0f / 2540.0f;
}

}  // namespace quivan::slidelink
