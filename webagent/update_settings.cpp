/*
 * Supplies the address and the key material of the update information from macros that the build
 * must define. The material is checked while compiling, both its length and its digits, so turning
 * it into bytes at run time needs no error path. The address is looked up on each call and may
 * come from the environment.
 */
#include "webagent/update_settings.h"

#include <cstdlib>
#include <string_view>

#ifndef QUIVAN_UPDATE_URL
#error "QUIVAN_UPDATE_URL (the update-information address) must be set by the build"
#endif
#ifndef QUIVAN_UPDATE_KEY_MATERIAL
#error "QUIVAN_UPDATE_KEY_MATERIAL (22 hexadecimal digits) must be set by the build"
#endif

namespace quivan::webagent {

namespace {

constexpr std::string_view kConfiguredMaterial = QUIVAN_UPDATE_KEY_MATERIAL;
static_assert(kConfiguredMaterial.size() == 22, "the key material is 11 bytes in hexadecimal");

// Takes both letter cases: 'a' and 'A' give 10. Anything that is not a hexadecimal digit gives -1,
// which IsHex relies on.
constexpr int HexValue(char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

constexpr bool IsHex(std::string_view text) {
    for (char c : text) {
        if (HexValue(c) < 0)
            return false;
    }
    return true;
}
// Keeps -1 from ever reaching the shift in UpdateKeyMaterial.
static_assert(IsHex(kConfiguredMaterial), "the key material is 11 bytes in hexadecimal");

}  // namespace

std::string UpdateInformationAddress() {
    // Read on each call, so a changed variable counts from the next call on. The returned string
    // is a copy and does not depend on the environment's storage.
    const char* overridden = std::getenv(kUpdateAddressVariable);
    if (overridden != nullptr && *overridden != '\0')
        return overridden;
    return QUIVAN_UPDATE_URL;
}

std::array<uint8_t, 11> UpdateKeyMaterial() {
    std::array<uint8_t, 11> material{};
    for (size_t i = 0; i < material.size(); ++i) {
        // Two digits make a byte, the high half first: "3f" gives 3 << 4 | 15, which is 0x3F. The
        // last index is 21, within the 22 digits checked above.
        material[i] = static_cast<uint8_t>(HexValue(kConfiguredMaterial[2 * i]) << 4 |
                                           HexValue(kConfiguredMaterial[2 * i + 1]));
    }
    return material;
}

}  // namespace quivan::webagent
