// The admission request (commands 17 and 18): fields one after the other from byte 1, each
// variable field after a one-byte length. Every length is checked against the bytes that
// arrived.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "host/connection/security_profile.h"

namespace quivan {

constexpr uint8_t kCmdConnectWithPasswordCode = 17;
constexpr uint8_t kCmdConnectWithoutPasswordCode = 18;

struct AdmissionRequest {
    uint8_t command = 0;
    uint8_t link_kind = 0;
    PhoneId id{};
    std::array<uint8_t, 256> name{};  // UTF-16LE bytes, zero-padded
    uint8_t name_length = 0;
    std::string version;
    std::string os;
    std::optional<std::string> password;  // command 17 only
};

// The request, or nothing when a field would run past length.
std::optional<AdmissionRequest> ParseAdmissionRequest(const uint8_t* packet, int length);

// The name as text (an odd last byte is ignored).
std::u16string PhoneNameText(const AdmissionRequest& request);

}  // namespace quivan
