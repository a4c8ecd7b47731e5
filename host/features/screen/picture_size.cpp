#include "host/features/screen/picture_size.h"

#include <cstdint>

namespace quivan {

PictureSize ChooseStreamPictureSize(PictureSize requested, PictureSize screen) {
    if (requested.width < 1 || requested.height < 1)
        return screen;
    const int64_t requested_area = int64_t{requested.width} * requested.height;
    const int64_t screen_area = int64_t{screen.width} * screen.height;
    return requested_area < screen_area ? requested : screen;
}

PictureSize EvenPictureSize(PictureSize size) {
    if (size.width > 0 && size.width < INT32_MAX && size.width % 2 != 0)
        ++size.width;
    if (size.height > 0 && size.height < INT32_MAX && size.height % 2 != 0)
        ++size.height;
    return size;
}

}  // namespace quivan
