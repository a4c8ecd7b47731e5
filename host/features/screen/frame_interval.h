// The tile-difference screen stream's pacing.
#pragma once

#include <chrono>

namespace quivan {

// Time between two captures of the tile-difference stream at `rate` frames per second:
// 1000 div rate milliseconds. A rate below 1 counts as 1 (one frame a second).
std::chrono::milliseconds FrameIntervalFor(int rate);

}  // namespace quivan
