/*
 * Answers for a system without touch injection: the screen is 0 x 0, setup fails with a log line
 * and frames are refused.
 */
#include "touchinject/unsupported_touch_backend.h"

#include "base/log.h"

namespace quivan::touchinject {

void UnsupportedTouchBackend::ReadScreenSize(int& width, int& height) {
    width = 0;
    height = 0;
}

// After this false, TouchInjector's Send returns before it reaches Inject.
bool UnsupportedTouchBackend::Initialize(int /*max_count*/) {
    Log("touch injection is not supported on this system");
    return false;
}

bool UnsupportedTouchBackend::Inject(const TouchPoint* /*points*/, size_t /*count*/) {
    return false;
}

}  // namespace quivan::touchinject
