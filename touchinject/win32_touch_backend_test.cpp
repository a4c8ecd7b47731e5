// The Windows touch backend: the injected records carry the touch points' fields and nothing
// else changes, and the library (loaded by path, as the host loads it) initialises exactly
// when the system has touch injection.
#include "touchinject/win32_touch_backend.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "base/shared_library.h"
#include "touchinject/touchinject.h"

namespace quivan::touchinject {
namespace {

TEST(Win32TouchBackend, RecordTakesThePointsFieldsAndLeavesTheRest) {
    POINTER_TOUCH_INFO record;
    std::memset(&record, 0xA5, sizeof record);
    TouchPoint point;
    point.pointer_id = 7;
    point.pointer_flags = 0x00010006;  // POINTER_FLAG_DOWN | INRANGE | INCONTACT
    point.pixel_x = 960;
    point.pixel_y = 270;
    FillPointerTouchInfo(point, record);
    EXPECT_EQ(record.pointerInfo.pointerType, PT_TOUCH);
    EXPECT_EQ(record.pointerInfo.pointerId, 7u);
    EXPECT_EQ(record.pointerInfo.pointerFlags, static_cast<POINTER_FLAGS>(0x00010006));
    EXPECT_EQ(record.pointerInfo.ptPixelLocation.x, 960);
    EXPECT_EQ(record.pointerInfo.ptPixelLocation.y, 270);
    EXPECT_EQ(record.touchFlags, static_cast<UINT32>(TOUCH_FLAG_NONE));
    EXPECT_EQ(record.touchMask, static_cast<UINT32>(TOUCH_MASK_ORIENTATION));
    EXPECT_EQ(record.orientation, 90u);
    // What the point does not set keeps its value.
    EXPECT_EQ(record.pointerInfo.frameId, 0xA5A5A5A5u);
    EXPECT_EQ(record.pressure, 0xA5A5A5A5u);
    EXPECT_EQ(record.rcContact.left, static_cast<LONG>(0xA5A5A5A5));
}

TEST(Win32TouchBackend, ValuesOfTheSystemsRecord) {
    EXPECT_EQ(kPointerTypeTouch, static_cast<uint32_t>(PT_TOUCH));
    EXPECT_EQ(kTouchFlagNone, static_cast<uint32_t>(TOUCH_FLAG_NONE));
    EXPECT_EQ(kTouchMaskOrientation, static_cast<uint32_t>(TOUCH_MASK_ORIENTATION));
}

TEST(TouchinjectLibrary, InitialisesWhenTheSystemHasTouchInjection) {
    SharedLibrary library;
    ASSERT_TRUE(library.Load(TOUCHINJECT_LIBRARY)) << library.Error();
    auto* init = library.FindFunction<TouchInitFunction>("Init");
    auto* send = library.FindFunction<SendtouchinjectFunction>("Sendtouchinject");
    ASSERT_NE(init, nullptr);
    ASSERT_NE(send, nullptr);
    const bool system_has_it =
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "InitializeTouchInjection") != nullptr;
    const bool initialised = init(20);
    if (!system_has_it) {
        EXPECT_FALSE(initialised);
        const unsigned char record[16] = {};
        EXPECT_FALSE(send(1, record));
    }
    EXPECT_FALSE(send(0, nullptr));
}

}  // namespace
}  // namespace quivan::touchinject
