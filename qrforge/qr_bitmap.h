// The picture behind GenQRCode2Bitmap: a symbol at level M in byte mode drawn with 3 x 3
// pixel modules, 2 pixels from the left and top edges, black on white.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/mono_bitmap.h"
#include "qrforge/module_matrix.h"

namespace quivan::qr {

// Side of the picture for a symbol of n modules: 3n + 5, and at least the 104 pixels of a
// version 4 symbol (an empty input gives a white 104 x 104 picture).
int QrBitmapSide(int modules);

// Draws the dark modules of `symbol` (values 1/0, [column][row]) into a new picture.
std::unique_ptr<MonoBitmap> DrawQrSymbol(const ModuleMatrix& symbol);

// Up to 62 bytes are encoded as version 4-M (33 modules, 104 x 104 pixels); longer input takes
// the smallest version that holds it at level M, with a picture that grows with it. A length
// of 0 or less gives the white 104 x 104 picture; null when no version holds the input.
std::unique_ptr<MonoBitmap> GenerateQrBitmap(const uint8_t* data, int32_t length);

}  // namespace quivan::qr
