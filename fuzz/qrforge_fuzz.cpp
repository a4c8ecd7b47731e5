// Feeds arbitrary bytes to the QR encoder: the first bytes choose level, mode, version and the
// structured-append fields, the rest is the data; the exported picture path sees all bytes.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/mono_bitmap.h"
#include "qrforge/qr_bitmap.h"
#include "qrforge/qr_symbol_layout.h"
#include "qrforge/qrcode.h"

namespace {

// Traps on a broken condition so that the fuzzer records the input as a crash.
void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    const int32_t length = static_cast<int32_t>(size);

    const std::unique_ptr<quivan::MonoBitmap> bitmap = quivan::qr::GenerateQrBitmap(data, length);
    // A missing bitmap is accepted only for inputs above 62 bytes; shorter ones, even empty, must
    // give a picture.
    Check(bitmap != nullptr || size > 62);
    if (bitmap)
        Check(bitmap->Width() == bitmap->Height() && bitmap->Width() >= 104);

    if (size < 5)
        return 0;
    quivan::qr::CQrcode encoder;
    // The extra 'x' here and '?' below feed the encoder a level and a mode outside the regular
    // letters.
    encoder.level = static_cast<char>("LMQHx"[data[0] % 5]);
    encoder.mode = static_cast<char>("NAB?"[data[1] % 4]);
    encoder.version = static_cast<int32_t>(data[2] % 43) - 1;  // -1 ... 41
    // One byte supplies both fields: 0x53 gives total 5 and position 3. Nothing keeps the position
    // below the total.
    encoder.structured_append_total = data[3] >> 4;
    encoder.structured_append_position = data[3] & 15;
    encoder.structured_append_parity = data[4];
    // Kept because Encode may replace a version of 0 with the one it chose; a nonzero request must
    // come back unchanged.
    const int32_t requested = encoder.version;
    int32_t side = -1;
    const quivan::qr::ModuleMatrix symbol = encoder.Encode(data + 5, length - 5, side);
    Check(symbol.Side() == side);
    // Side 0 means no symbol was made, which is allowed for any of these settings.
    if (side == 0)
        return 0;
    // With no data left after the five control bytes, the result must be a single module of value
    // 0.
    if (length - 5 <= 0) {
        Check(side == 1 && symbol.At(0, 0) == 0);
        return 0;
    }
    Check(requested == 0 || requested == encoder.version);
    Check(side == quivan::qr::SymbolSide(encoder.version));
    for (uint8_t module : symbol.Bytes())
        Check(module <= 1);
    return 0;
}
