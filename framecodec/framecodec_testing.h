// Hooks for programs that link the exports directly (fuzzing): not exported.
#pragma once

#include <chrono>

namespace quivan::framecodec {

// The wait after each picture H264Decode writes (33 ms unless changed).
void SetDecoderPauseAfterPicture(std::chrono::milliseconds pause);

}  // namespace quivan::framecodec
