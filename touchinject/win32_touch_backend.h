// TouchBackend on Windows: the system's touch injection (InitializeTouchInjection and
// InjectTouchInput, Windows 8 and later), looked up in user32 at run time so that the library
// still loads on older systems, where Initialize reports no touch injection.
#pragma once

#include <vector>

#include "touchinject/touch_backend.h"

struct tagPOINTER_TOUCH_INFO;

namespace quivan::touchinject {

class Win32TouchBackend : public TouchBackend {
public:
    Win32TouchBackend();
    ~Win32TouchBackend() override;
    Win32TouchBackend(const Win32TouchBackend&) = delete;
    Win32TouchBackend& operator=(const Win32TouchBackend&) = delete;

    // SM_CXSCREEN and SM_CYSCREEN.
    void ReadScreenSize(int& width, int& height) override;
    bool Initialize(int max_count) override;
    bool Inject(const TouchPoint* points, size_t count) override;

private:
    struct Records;
    Records* records_;  // the contact buffer, zero-filled and reused by every frame
};

// Fills the fields of one injected contact that a touch point sets; every other field of the
// record is left as it is.
void FillPointerTouchInfo(const TouchPoint& point, tagPOINTER_TOUCH_INFO& record);

}  // namespace quivan::touchinject
