// quivan-phone's "update-client" and "qr" commands.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "tools/phone/phone_client.h"

namespace quivan::phone {

// update-client OUT [--os TEXT]: tells the host this is an Android phone, asks it to serve its
// package, downloads the package over TCP and writes it to OUT. 0 on success.
int RunUpdateClientCommand(PhoneClient& phone, const std::vector<std::string>& words,
                           std::chrono::milliseconds timeout);

// qr TEXT OUT.png: draws TEXT as a QR code with the host's qrforge library, as a PNG file.
int RunQrCommand(const std::vector<std::string>& words);

}  // namespace quivan::phone
