// The touchinject exports over one process-wide injector. No exception leaves an export.
#include "touchinject/touch_injector.h"
#include "touchinject/touchinject.h"
#if defined(_WIN32)
#include "touchinject/win32_touch_backend.h"
#else
#include "touchinject/unsupported_touch_backend.h"
#endif

namespace quivan {

namespace {

TouchInjector& Injector() {
#if defined(_WIN32)
    static Win32TouchBackend backend;
#else
    static UnsupportedTouchBackend backend;
#endif
    static TouchInjector injector(backend);
    return injector;
}

}  // namespace

extern "C" {

bool Init(int max_count) {
    try {
        return Injector().Initialize(max_count);
    } catch (...) {
        return false;
    }
}

bool Sendtouchinject(int count, const unsigned char* records) {
    try {
        return Injector().Send(count, records);
    } catch (...) {
        return false;
    }
}

}  // extern "C"

}  // namespace quivan
