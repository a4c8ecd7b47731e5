// The admission request (commands 17 and 18): fields one after the other, each variable field
// after a one-byte length:
//   command (17 with a password, 18 without), link kind, phone id (8), name length N, name
//   (N bytes UTF-16LE), version length V, version (V bytes), OS length S, OS (S bytes), and for
//   17 only: password length P, password (P bytes).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/phone_id.h"

namespace quivan {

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

// The request, or nothing when a field would run past length (every length is checked
// against the bytes that arrived).
std::optional<AdmissionRequest> ParseAdmissionRequest(const uint8_t* packet, int length);

// The link kind byte, also of a request that does not parse (0 when it did not arrive).
uint8_t AdmissionRequestLinkKind(const uint8_t* packet, int length);

// The name as text (an odd last byte is ignored).
std::u16string PhoneNameText(const AdmissionRequest& request);

// A request as a phone sends it: 17 with a password, 18 without. The name is cut to the 127
// whole units its length byte can count, the other fields to 255 bytes.
std::vector<uint8_t> SerializeAdmissionRequest(uint8_t link_kind, const PhoneId& id,
                                               std::u16string_view name, std::string_view version,
                                               std::string_view os,
                                               const std::optional<std::string>& password);

}  // namespace quivan
