// The export of qrforge.dll: GenQRCode2Bitmap draws the symbol into a new bitmap compatible
// with the screen, white with black modules; the caller owns it and deletes it with
// DeleteObject.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <type_traits>

#include "base/library_export.h"
#include "platform/mono_bitmap.h"
#include "qrforge/qr_bitmap.h"
#include "qrforge/qrforge_api.h"

namespace {

// Fills each horizontal run of black pixels of the picture with the brush.
void FillBlackRuns(HDC dc, const quivan::MonoBitmap& picture, HBRUSH black) {
    for (int y = 0; y < picture.Height(); ++y) {
        int x = 0;
        while (x < picture.Width()) {
            if (picture.At(x, y) != quivan::MonoBitmap::kBlack) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < picture.Width() && picture.At(x, y) == quivan::MonoBitmap::kBlack)
                ++x;
            const RECT run{start, y, x, y + 1};
            FillRect(dc, &run, black);
        }
    }
}

HBITMAP DrawBitmap(const quivan::MonoBitmap& picture) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, picture.Width(), picture.Height());
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    if (memory != nullptr && bitmap != nullptr && white != nullptr && black != nullptr) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        const RECT all{0, 0, picture.Width(), picture.Height()};
        FillRect(memory, &all, white);
        FillBlackRuns(memory, picture, black);
        SelectObject(memory, previous);
    }
    if (white != nullptr)
        DeleteObject(white);
    if (black != nullptr)
        DeleteObject(black);
    if (memory != nullptr)
        DeleteDC(memory);
    if (screen != nullptr)
        ReleaseDC(nullptr, screen);
    return bitmap;
}

}  // namespace

extern "C" QUIVAN_EXPORT HBITMAP GenQRCode2Bitmap(const uint8_t* data, int32_t length) {
    try {
        const std::unique_ptr<quivan::MonoBitmap> picture =
            quivan::qr::GenerateQrBitmap(data, length);
        return picture ? DrawBitmap(*picture) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

// The export keeps the signature its callers look up.
static_assert(std::is_same_v<decltype(GenQRCode2Bitmap), quivan::qr::GenQRCode2BitmapFunction>);
