// Which driver package the virtual gamepad device is installed from, by the system's version
// (paths relative to the host's folder), and the system's processor.
#pragma once

#include <cstdint>
#include <string>

namespace quivan::install {

struct SystemVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    bool workstation = false;  // a client system rather than a server
};

// Empty when the system has no package (Windows 2000 and any version not listed).
std::u16string DriverPackageFor(const SystemVersion& version);

// The processor architecture value of AMD64 systems.
inline constexpr uint16_t kAmd64Architecture = 9;
inline bool Is64BitArchitecture(uint16_t architecture) {
    return architecture == kAmd64Architecture;
}

}  // namespace quivan::install
