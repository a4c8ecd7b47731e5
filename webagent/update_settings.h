// Where the update information comes from and the material of its key. Both are build
// settings; the address can be overridden at run time with QUIVAN_UPDATE_URL.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quivan::webagent {

inline constexpr char kUpdateAddressVariable[] = "QUIVAN_UPDATE_URL";

// The update-information address: $QUIVAN_UPDATE_URL when set and not empty, else the one the
// build was configured with.
std::string UpdateInformationAddress();

// The 11 bytes the update information's key is derived from, as configured for the build.
std::array<uint8_t, 11> UpdateKeyMaterial();

}  // namespace quivan::webagent
