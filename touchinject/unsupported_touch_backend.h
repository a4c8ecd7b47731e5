// TouchBackend for systems without touch injection (X11 has none, and uinput is not
// available to the host): Initialize reports that touch injection is not supported, so the
// host takes its touch-to-mouse path.
#pragma once

#include "touchinject/touch_backend.h"

namespace quivan::touchinject {

class UnsupportedTouchBackend : public TouchBackend {
public:
    void ReadScreenSize(int& width, int& height) override;
    bool Initialize(int max_count) override;
    bool Inject(const TouchPoint* points, size_t count) override;
};

}  // namespace quivan::touchinject
