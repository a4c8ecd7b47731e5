// What a screen stream's workers take from the host: the screen, the folder its libraries
// stand in, the host-wide "touch injection is supported" flag and the touch route that hands
// touch to the touch injection library while a stream holds it.
#pragma once

#include <atomic>
#include <filesystem>

#include "host/features/screen/touch_injection_route.h"
#include "platform/screen.h"

namespace quivan {

struct ScreenStreamEnvironment {
    ScreenPort& screen;
    std::filesystem::path library_directory;
    const std::atomic<bool>& touch_injection;
    // Null: touch always takes the mouse path.
    TouchInjectionRoute* touch_route = nullptr;
};

}  // namespace quivan
