// TouchInjector: turns batches of contact records into injected touch frames.
//
// Initialize reads the screen size once, keeps a buffer of max_count touch points for every
// later frame and prepares the backend. Send converts each record into the buffer and injects
// the frame.
#pragma once

#include <cstdint>
#include <vector>

#include "touchinject/touch_backend.h"
#include "touchinject/touch_contact.h"

namespace quivan::touchinject {

class TouchInjector {
public:
    explicit TouchInjector(TouchBackend& backend) : backend_(backend) {}

    // True when the backend can inject up to max_count contacts (max_count at least 1).
    bool Initialize(int max_count);

    // Injects `count` records (count * 16 bytes). False when nothing was injected: no
    // initialisation, a count of 0, more contacts than Initialize allowed (refused with a log
    // line), or the system refused the frame.
    bool Send(int count, const uint8_t* records);

    int ScreenWidth() const { return screen_width_; }
    int ScreenHeight() const { return screen_height_; }

private:
    TouchBackend& backend_;
    bool initialized_ = false;
    int screen_width_ = 0;
    int screen_height_ = 0;
    std::vector<TouchPoint> points_;
};

}  // namespace quivan::touchinject
