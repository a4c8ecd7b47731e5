/*
 * Hands out one UnsupportedTouchBackend for the whole process, built on the first call.
 */
#include "touchinject/system_touch_backend.h"

#include "touchinject/unsupported_touch_backend.h"

namespace quivan::touchinject {

TouchBackend& SystemTouchBackend() {
    static UnsupportedTouchBackend backend;
    return backend;
}

}  // namespace quivan::touchinject
