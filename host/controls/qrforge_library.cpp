/*
 * Loads the QR code library, resolves its two exports and returns its pictures as copies the
 * caller owns. Generate works only between a successful Load and Unload, and gives null otherwise.
 */
#include "host/controls/qrforge_library.h"

#include "base/log.h"

namespace quivan {

bool QrforgeLibrary::Load() {
    if (!library_.Load(path_)) {
        Log("install over Wi-Fi: cannot load %s: %s", path_.string().c_str(),
            library_.Error().c_str());
        return false;
    }
    generate_ = library_.FindFunction<qr::GenQRCode2BitmapFunction>(qr::kGenQRCode2BitmapName);
    free_ = library_.FindFunction<qr::FreeQRCodeBitmapFunction>(qr::kFreeQRCodeBitmapName);
    if (!generate_ || !free_) {
        Log("install over Wi-Fi: %s lacks its QR code exports", path_.string().c_str());
        // Also clears the one export that may have been found, so Generate stays off.
        Unload();
        return false;
    }
    return true;
}

std::unique_ptr<MonoBitmap> QrforgeLibrary::Generate(std::string_view bytes) {
    if (!generate_)
        return nullptr;
    MonoBitmap* made = generate_(reinterpret_cast<const uint8_t*>(bytes.data()),
                                 static_cast<int32_t>(bytes.size()));
    if (!made)
        return nullptr;
    // The library's picture goes back to the library; the copy is the caller's.
    auto copy = std::make_unique<MonoBitmap>(*made);
    // Freed by the library's own function, since its allocator may differ from the program's.
    free_(made);
    return copy;
}

void QrforgeLibrary::Unload() {
    // The pointers would dangle once the library is freed.
    generate_ = nullptr;
    free_ = nullptr;
    library_.Free();
}

}  // namespace quivan
