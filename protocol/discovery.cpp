/*
 * Builds and reads both sides of the discovery exchange. The phone's request carries its id at a
 * fixed offset; the host's reply carries a policy and a name whose length is counted in bytes, not
 * units. Both parsers check the received length before they touch a field and return nothing for a
 * cut packet.
 */
#include "protocol/discovery.h"

#include <algorithm>

#include "base/utf16.h"
#include "protocol/command_codes.h"
#include "protocol/reply_bytes.h"

namespace quivan {

namespace {
constexpr size_t kPhoneIdOffset = 2;
constexpr size_t kNameOffset = 3;
}  // namespace

const char* ConnectionPolicyText(uint8_t policy) {
    switch (policy) {
        case kPolicyAllowAny:
            return "any phone may connect";
        case kPolicyConfirm:
            return "the user confirms each new phone";
        case kPolicyPassword:
            return "a password is needed";
        case kPolicyKnownPhonesOnly:
            return "only known phones may connect";
        // The policy can come straight from a received byte, so values outside the enum need a
        // text too.
        default:
            return "unknown policy";
    }
}

std::vector<uint8_t> SerializeDiscoveryRequest(uint8_t link_kind, const PhoneId& id) {
    std::vector<uint8_t> request(kPhoneIdOffset + id.size());
    request[0] = kCmdDiscovery;
    request[1] = link_kind;
    std::copy(id.begin(), id.end(), request.begin() + kPhoneIdOffset);
    return request;
}

std::optional<PhoneId> DiscoveryRequestPhoneId(const uint8_t* request, int length) {
    PhoneId id;
    // An 8-byte id needs 10 bytes in all. Longer requests pass, and their extra bytes are ignored.
    if (length < static_cast<int>(kPhoneIdOffset + id.size()))
        return std::nullopt;
    std::copy_n(request + kPhoneIdOffset, id.size(), id.begin());
    return id;
}

std::vector<uint8_t> SerializeDiscoveryReply(uint8_t policy, std::u16string_view host_name) {
    // 127 units give a length byte of 254; 128 would give 256, which wraps to 0 in a byte.
    const std::u16string_view name = host_name.substr(0, kDiscoveryNameUnits);
    std::vector<uint8_t> reply(kNameOffset + 2 * name.size());
    reply[0] = kReplyDiscovery;
    reply[1] = policy;
    reply[2] = static_cast<uint8_t>(2 * name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        reply[kNameOffset + 2 * i] = static_cast<uint8_t>(name[i]);
        reply[kNameOffset + 2 * i + 1] = static_cast<uint8_t>(name[i] >> 8);
    }
    return reply;
}

std::optional<DiscoveryReply> ParseDiscoveryReply(const uint8_t* reply, size_t length) {
    // The order matters: reply[0] and reply[2] may be read only once three bytes are known to be
    // there. For "PC1" the last test asks for 3 + 6 = 9 bytes.
    if (length < kNameOffset || reply[0] != kReplyDiscovery || length < kNameOffset + reply[2])
        return std::nullopt;
    DiscoveryReply parsed;
    parsed.policy = reply[1];
    parsed.host_name = Utf16LeBytesToString(reply + kNameOffset, reply[2]);
    return parsed;
}

}  // namespace quivan
