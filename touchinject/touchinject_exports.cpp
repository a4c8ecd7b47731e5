// The touchinject exports over one process-wide injector. No exception leaves an export.
#include "touchinject/touch_injector.h"
#include "touchinject/touchinject.h"
#include "touchinject/unsupported_touch_backend.h"

namespace quivan {

namespace {

TouchInjector& Injector() {
    static UnsupportedTouchBackend backend;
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
