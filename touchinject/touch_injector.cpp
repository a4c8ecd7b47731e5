/*
 * Initialize fixes the screen size and the number of contacts, and Send reuses both for each
 * frame, refusing to work until Initialize has succeeded.
 */
#include "touchinject/touch_injector.h"

#include "base/log.h"

namespace quivan::touchinject {

bool TouchInjector::Initialize(int max_count) {
    // Cleared first, so that a failed repeat call leaves Send refusing frames.
    initialized_ = false;
    if (max_count < 1)
        return false;
    backend_.ReadScreenSize(screen_width_, screen_height_);
    points_.assign(static_cast<size_t>(max_count), TouchPoint{});
    initialized_ = backend_.Initialize(max_count);
    return initialized_;
}

bool TouchInjector::Send(int count, const uint8_t* records) {
    if (!initialized_ || count < 1 || !records)
        return false;
    if (static_cast<size_t>(count) > points_.size()) {
        Log("touch injection: %d contacts refused, at most %zu are set up", count, points_.size());
        return false;
    }
    // Overwrites the buffer from the front; older points beyond count stay there but are not
    // passed on.
    for (int j = 0; j < count; ++j) {
        const ContactRecord record = ParseContactRecord(records + j * kContactRecordSize);
        points_[static_cast<size_t>(j)] = ToTouchPoint(record, screen_width_, screen_height_);
    }
    return backend_.Inject(points_.data(), static_cast<size_t>(count));
}

}  // namespace quivan::touchinject
