#include "host/connection/discovery.h"

#include "base/utf16.h"
#include "protocol/discovery.h"

namespace quivan {

namespace {
// What the system's host name call gives at most.
constexpr size_t kHostNameBytes = 128;
}  // namespace

uint8_t ConnectionPolicyByte(const SecurityProfile& profile) {
    if (profile.IsSet(SecurityProfile::kAllowAny))
        return kPolicyAllowAny;
    if (profile.IsSet(SecurityProfile::kConditional)) {
        return profile.IsSet(SecurityProfile::kNeedConfirm) ? kPolicyConfirm : kPolicyPassword;
    }
    return kPolicyKnownPhonesOnly;
}

std::optional<std::vector<uint8_t>> BuildDiscoveryReply(const SecurityProfile& profile,
                                                        const uint8_t* request, int length,
                                                        const std::string& host_name) {
    if (profile.IsSet(SecurityProfile::kDiscoveryInvisible))
        return std::nullopt;
    if (profile.IsSet(SecurityProfile::kDiscoveryAllowListOnly)) {
        // Without the whole phone id the phone cannot be in the allow list.
        auto id = DiscoveryRequestPhoneId(request, length);
        if (!id || !profile.IsInAllowList(*id))
            return std::nullopt;
    }
    return SerializeDiscoveryReply(ConnectionPolicyByte(profile),
                                   Utf8ToUtf16(host_name.substr(0, kHostNameBytes)));
}

}  // namespace quivan
