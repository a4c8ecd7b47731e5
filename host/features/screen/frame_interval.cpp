/*
 * Turns a frame rate into whole milliseconds, rounding down.
 */
#include "host/features/screen/frame_interval.h"

namespace quivan {

std::chrono::milliseconds FrameIntervalFor(int rate) {
    return std::chrono::milliseconds(1000 / (rate < 1 ? 1 : rate));
}

}  // namespace quivan
