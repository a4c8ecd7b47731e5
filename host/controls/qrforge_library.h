// The QR code pictures of the qrforge library, loaded by full path and its exports resolved by
// name. (Where the library hands out its pictures as bitmaps of the system's own, as on
// Windows, its adapter stands beside that system's picture code.)
#pragma once

#include <filesystem>

#include "base/shared_library.h"
#include "host/controls/install_wifi_libraries.h"
#include "qrforge/qrforge_api.h"

namespace quivan {

class QrforgeLibrary : public QrCodeLibrary {
public:
    explicit QrforgeLibrary(std::filesystem::path path) : path_(std::move(path)) {}

    bool Load() override;
    std::unique_ptr<MonoBitmap> Generate(std::string_view bytes) override;
    void Unload() override;

private:
    std::filesystem::path path_;
    SharedLibrary library_;
    qr::GenQRCode2BitmapFunction* generate_ = nullptr;
    qr::FreeQRCodeBitmapFunction* free_ = nullptr;
};

}  // namespace quivan
