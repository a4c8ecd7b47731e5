/*
 * Turns input bytes into a black-on-white picture. GenerateQrBitmap sets up an encoder, encodes
 * the bytes and hands the module matrix to DrawQrSymbol, which takes the picture size from
 * QrBitmapSide and paints one square per dark module. The version is settled before Encode runs,
 * and an empty matrix ends the path with null instead of a picture.
 */
#include "qrforge/qr_bitmap.h"

#include <algorithm>

#include "qrforge/qrcode.h"

namespace quivan::qr {

namespace {
constexpr int kModulePixels = 3;
constexpr int kMargin = 2;
constexpr int kFixedVersion = 4;
constexpr int kFixedVersionBytes = 62;  // 4 + 8 + 8 x 62 = 508 of the 512 data bits of 4-M
constexpr int kFixedSide = 104;
}  // namespace

int QrBitmapSide(int modules) {
    return std::max(kFixedSide, kModulePixels * modules + 5);
}

std::unique_ptr<MonoBitmap> DrawQrSymbol(const ModuleMatrix& symbol) {
    const int n = symbol.Side();
    const int side = QrBitmapSide(n);
    auto bitmap = std::make_unique<MonoBitmap>(side, side, MonoBitmap::kWhite);
    for (int x = 0; x < n; ++x) {
        for (int y = 0; y < n; ++y) {
            if (!symbol.At(x, y))
                continue;
            // Module 32 of a 33-module symbol covers pixels 98-100, which leaves 3 white pixels at
            // the right and bottom against 2 at the left and top.
            const int left = kMargin + kModulePixels * x;
            const int top = kMargin + kModulePixels * y;
            bitmap->FillRect(left, top, left + kModulePixels, top + kModulePixels,
                             MonoBitmap::kBlack);
        }
    }
    return bitmap;
}

std::unique_ptr<MonoBitmap> GenerateQrBitmap(const uint8_t* data, int32_t length) {
    CQrcode encoder;
    encoder.level = 'M';
    encoder.mode = 'B';
    encoder.version = length <= kFixedVersionBytes ? kFixedVersion : 0;
    encoder.structured_append_total = 0;
    encoder.structured_append_position = 0;
    encoder.structured_append_parity = 0;
    int32_t side = 0;
    const ModuleMatrix symbol = encoder.Encode(data, length, side);
    if (symbol.Empty())
        return nullptr;
    return DrawQrSymbol(symbol);
}

}  // namespace quivan::qr
