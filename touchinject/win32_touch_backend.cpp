/*
 * Injects touch frames through user32 functions that are looked up by name at run time, so a
 * system without them gets a false result and does not stop the library from loading. Initialize
 * sizes the record array, and Inject fills its front part and passes it on. Until Initialize has
 * run the array is empty, so Inject refuses any count.
 */
#include "touchinject/win32_touch_backend.h"

#include <windows.h>

#include "base/log.h"

namespace quivan::touchinject {

namespace {

using InitializeTouchInjectionFunction = BOOL(WINAPI*)(UINT32, DWORD);
using InjectTouchInputFunction = BOOL(WINAPI*)(UINT32, const POINTER_TOUCH_INFO*);

template <typename Function>
Function User32Function(const char* name) {
    // Finds the module only if it is already loaded and takes no reference, so there is nothing to
    // release.
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr)
        return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

}  // namespace

struct Win32TouchBackend::Records {
    std::vector<POINTER_TOUCH_INFO> contacts;
};

Win32TouchBackend::Win32TouchBackend() : records_(new Records) {}
Win32TouchBackend::~Win32TouchBackend() {
    // Records must be a complete type here, so that delete also destroys its vector; the
    // destructor therefore stays below the definition.
    delete records_;
}

void Win32TouchBackend::ReadScreenSize(int& width, int& height) {
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
}

bool Win32TouchBackend::Initialize(int max_count) {
    // Zeroes the whole records. FillPointerTouchInfo writes only some of the fields, so the others
    // stay as set here for later frames.
    records_->contacts.assign(static_cast<size_t>(max_count), POINTER_TOUCH_INFO{});
    auto initialize = User32Function<InitializeTouchInjectionFunction>("InitializeTouchInjection");
    if (initialize == nullptr) {
        Log("touch injection is not supported on this system");
        return false;
    }
    if (!initialize(static_cast<UINT32>(max_count), TOUCH_FEEDBACK_INDIRECT)) {
        Log("touch injection: InitializeTouchInjection failed (error %lu)", GetLastError());
        return false;
    }
    return true;
}

// The count may be smaller than the array; records beyond it may hold contacts of an earlier frame
// and are not passed on.
bool Win32TouchBackend::Inject(const TouchPoint* points, size_t count) {
    if (count == 0 || count > records_->contacts.size())
        return false;
    auto inject = User32Function<InjectTouchInputFunction>("InjectTouchInput");
    if (inject == nullptr)
        return false;
    for (size_t j = 0; j < count; ++j)
        FillPointerTouchInfo(points[j], records_->contacts[j]);
    return inject(static_cast<UINT32>(count), records_->contacts.data()) != 0;
}

void FillPointerTouchInfo(const TouchPoint& point, POINTER_TOUCH_INFO& record) {
    record.pointerInfo.pointerType = static_cast<POINTER_INPUT_TYPE>(point.pointer_type);
    record.pointerInfo.pointerId = point.pointer_id;
    record.pointerInfo.pointerFlags = point.pointer_flags;
    record.pointerInfo.ptPixelLocation.x = point.pixel_x;
    record.pointerInfo.ptPixelLocation.y = point.pixel_y;
    record.touchFlags = point.touch_flags;
    record.touchMask = point.touch_mask;
    record.orientation = point.orientation;
}

}  // namespace quivan::touchinject
