#include "host/features/screen/touch_injection_route.h"

namespace quivan {

void TouchInjectionRoute::Touch(const uint8_t* records, int count) {
    // Held during the call, so that Detach waits for a running injection.
    std::unique_lock lock(lock_);
    if (injection_) {
        injection_(count, records);
        return;
    }
    lock.unlock();
    input_.Touch(records, count);
}

void TouchInjectionRoute::Attach(Injection injection) {
    std::lock_guard lock(lock_);
    injection_ = std::move(injection);
}

void TouchInjectionRoute::Detach() {
    std::lock_guard lock(lock_);
    injection_ = nullptr;
}

bool TouchInjectionRoute::IsAttached() const {
    std::lock_guard lock(lock_);
    return static_cast<bool>(injection_);
}

}  // namespace quivan
