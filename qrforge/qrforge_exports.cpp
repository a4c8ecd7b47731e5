// The exports of the qrforge library. The picture returned by GenQRCode2Bitmap belongs to the
// caller, who frees it with FreeQRCodeBitmap.
#include <cstdint>
#include <memory>
#include <type_traits>

#include "base/library_export.h"
#include "platform/mono_bitmap.h"
#include "qrforge/qr_bitmap.h"
#include "qrforge/qrforge_api.h"

#define QRFORGE_EXPORT extern "C" QUIVAN_EXPORT

QRFORGE_EXPORT quivan::MonoBitmap* GenQRCode2Bitmap(const uint8_t* data, int32_t length) {
    try {
        return quivan::qr::GenerateQrBitmap(data, length).release();
    } catch (...) {
        return nullptr;
    }
}

QRFORGE_EXPORT void FreeQRCodeBitmap(quivan::MonoBitmap* bitmap) {
    delete bitmap;
}

// The exports keep the signatures their callers look up.
static_assert(std::is_same_v<decltype(GenQRCode2Bitmap), quivan::qr::GenQRCode2BitmapFunction>);
static_assert(std::is_same_v<decltype(FreeQRCodeBitmap), quivan::qr::FreeQRCodeBitmapFunction>);
