// The exports of the qrforge shared library, as its callers look them up by name.
#pragma once

#include <cstdint>

#include "platform/mono_bitmap.h"

#if defined(_WIN32)
struct HBITMAP__;  // the handle type behind windows.h's HBITMAP
#endif

namespace quivan::qr {

inline constexpr char kQrforgeLibraryName[] = "qrforge";
inline constexpr char kGenQRCode2BitmapName[] = "GenQRCode2Bitmap";
inline constexpr char kFreeQRCodeBitmapName[] = "FreeQRCodeBitmap";

#if defined(_WIN32)
// GenQRCode2Bitmap(data, length): a new bitmap compatible with the screen showing the QR Code
// symbol of `length` bytes (104 x 104 pixels up to 62 bytes, larger beyond), or null when no
// symbol version holds the input. The caller deletes it with DeleteObject.
using GenQRCode2BitmapFunction = HBITMAP__*(const uint8_t* data, int32_t length);
#else
// GenQRCode2Bitmap(data, length): a new picture of the QR Code symbol of `length` bytes (104 x
// 104 pixels up to 62 bytes, larger beyond), or null when no symbol version holds the input.
using GenQRCode2BitmapFunction = MonoBitmap*(const uint8_t* data, int32_t length);
// FreeQRCodeBitmap(bitmap): frees a picture returned by GenQRCode2Bitmap; null is ignored.
using FreeQRCodeBitmapFunction = void(MonoBitmap* bitmap);
#endif

}  // namespace quivan::qr
