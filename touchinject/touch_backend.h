// TouchBackend: the system's touch injection service behind the touch injector.
#pragma once

#include <cstddef>

#include "touchinject/touch_contact.h"

namespace quivan::touchinject {

class TouchBackend {
public:
    virtual ~TouchBackend() = default;
    // The primary screen's width and height in pixels.
    virtual void ReadScreenSize(int& width, int& height) = 0;
    // Prepares injection of up to max_count simultaneous contacts; false when the system has
    // no touch injection or refuses.
    virtual bool Initialize(int max_count) = 0;
    // Injects one frame of `count` simultaneous touch points; true when the system took it.
    virtual bool Inject(const TouchPoint* points, size_t count) = 0;
};

}  // namespace quivan::touchinject
