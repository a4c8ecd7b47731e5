// The component library's exports ("install.so" / "install.dll", C linkage, undecorated
// names), which the host loads by name for its component checks and for its words "install"
// and "uninstall". Texts are UTF-16; the length of VerifyService's file name is in bytes,
// terminator included.
#pragma once

#include <cstdint>

extern "C" {

// 1 when the virtual gamepad device is in order (or its check was handed on), else the
// result of installing it (1 success, 0 failure).
int VerifyDriver();
// Removes the virtual gamepad devices; always 1.
int UninstallDriver();
// 1 when the driver's signing certificate is trusted (or was made so), 0 on failure.
int VerifyCACert();
// Installs a font the system lacks; always 0.
int VerifyFont(const char16_t* face_name, const char16_t* font_file);
// Makes sure the startup program is set up to run: 0 when it is, else a system error code
// (0 too when the host's own path cannot be read).
int VerifyService(const char16_t* service_name, const char16_t* file_name, int file_name_bytes);
}

namespace quivan::install {

// The library's file name without its ending, beside the host.
inline constexpr char kComponentLibraryName[] = "install";

using VerifyDriverFunction = int();
using UninstallDriverFunction = int();
using VerifyCACertFunction = int();
using VerifyServiceFunction = int(const char16_t*, const char16_t*, int);

}  // namespace quivan::install
