// Discovery (command 16): the phone's request and the host's reply.
//   request: 16, the sender's link kind, the phone id (bytes 2-9)
//   reply:   0x05, the connection policy, L, then L bytes of the host name in UTF-16LE
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/phone_id.h"

namespace quivan {

// The policy byte of the reply: what a phone will be asked when it connects.
enum ConnectionPolicy : uint8_t {
    kPolicyAllowAny = 0,         // admitted at once
    kPolicyConfirm = 1,          // conditional, the user confirms
    kPolicyPassword = 2,         // conditional, without confirmation
    kPolicyKnownPhonesOnly = 3,  // neither allow-any nor conditional
};
const char* ConnectionPolicyText(uint8_t policy);

std::vector<uint8_t> SerializeDiscoveryRequest(uint8_t link_kind, const PhoneId& id);
// The phone id of a request, or nothing when the request is too short to hold it.
std::optional<PhoneId> DiscoveryRequestPhoneId(const uint8_t* request, int length);

// The most name units the reply's length byte can count.
inline constexpr size_t kDiscoveryNameUnits = 127;

struct DiscoveryReply {
    uint8_t policy = 0;
    std::u16string host_name;
};

// The name is cut to kDiscoveryNameUnits units.
std::vector<uint8_t> SerializeDiscoveryReply(uint8_t policy, std::u16string_view host_name);
// Nothing when the bytes are not a whole discovery reply.
std::optional<DiscoveryReply> ParseDiscoveryReply(const uint8_t* reply, size_t length);

}  // namespace quivan
