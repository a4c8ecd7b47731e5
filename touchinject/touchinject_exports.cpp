// The touchinject exports over one process-wide injector. No exception leaves an export.
#include "touchinject/system_touch_backend.h"
#include "touchinject/touch_injector.h"
#include "touchinject/touchinject.h"

namespace quivan::touchinject {

namespace {

TouchInjector& Injector() {
    static TouchInjector injector(SystemTouchBackend());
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

}  // namespace quivan::touchinject
