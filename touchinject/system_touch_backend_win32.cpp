/*
 * Hands out one Win32TouchBackend for the whole process, built on the first call.
 */
#include "touchinject/system_touch_backend.h"

#include "touchinject/win32_touch_backend.h"

namespace quivan::touchinject {

TouchBackend& SystemTouchBackend() {
    static Win32TouchBackend backend;
    return backend;
}

}  // namespace quivan::touchinject
