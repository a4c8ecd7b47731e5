// What the install-over-Wi-Fi dialog asks of the two libraries it loads for one use: the
// package HTTP server of webagent and the QR code pictures of qrforge. Both are loaded by
// full path from the program's folder and unloaded when the dialog is done with them.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/mono_bitmap.h"

namespace quivan {

class PackageServerLibrary {
public:
    virtual ~PackageServerLibrary() = default;
    // False when the library or one of its exports is missing.
    virtual bool Load() = 0;
    // Binds the server on the first free port from first_port up: the port, 0 when the
    // socket library cannot be started.
    virtual uint16_t Init(uint16_t first_port) = 0;
    virtual void Start() = 0;
    // Closes every socket and waits for every thread of the server.
    virtual void Shutdown() = 0;
    virtual void Unload() = 0;
};

class QrCodeLibrary {
public:
    virtual ~QrCodeLibrary() = default;
    // False when the library or one of its exports is missing.
    virtual bool Load() = 0;
    // The QR code of the bytes (104 x 104 pixels for up to 62 bytes); null when no symbol holds
    // them.
    virtual std::unique_ptr<MonoBitmap> Generate(std::string_view bytes) = 0;
    virtual void Unload() = 0;
};

}  // namespace quivan
