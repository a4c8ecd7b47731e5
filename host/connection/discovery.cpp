#include "host/connection/discovery.h"

#include <cstring>

#include "base/utf16.h"

namespace quivan {

namespace {
constexpr uint8_t kDiscoveryReply = 0x05;
constexpr size_t kHostNameBytes = 128;
// The length byte counts bytes: 127 UTF-16 units is the most that fits in it.
constexpr size_t kHostNameUnits = 127;
}  // namespace

uint8_t ConnectionPolicyByte(const SecurityProfile& profile) {
    if (profile.IsSet(SecurityProfile::kAllowAny))
        return 0;
    if (profile.IsSet(SecurityProfile::kConditional)) {
        return profile.IsSet(SecurityProfile::kNeedConfirm) ? 1 : 2;
    }
    return 3;
}

std::optional<std::vector<uint8_t>> BuildDiscoveryReply(const SecurityProfile& profile,
                                                        const uint8_t* request, int length,
                                                        const std::string& host_name) {
    if (profile.IsSet(SecurityProfile::kDiscoveryInvisible))
        return std::nullopt;
    if (profile.IsSet(SecurityProfile::kDiscoveryAllowListOnly)) {
        // Without the whole phone id the phone cannot be in the allow list.
        if (length < 10)
            return std::nullopt;
        PhoneId id;
        std::memcpy(id.data(), request + 2, id.size());
        if (!profile.IsInAllowList(id))
            return std::nullopt;
    }
    std::u16string name = Utf8ToUtf16(host_name.substr(0, kHostNameBytes));
    if (name.size() > kHostNameUnits)
        name.resize(kHostNameUnits);
    std::vector<uint8_t> reply(3 + 2 * name.size());
    reply[0] = kDiscoveryReply;
    reply[1] = ConnectionPolicyByte(profile);
    reply[2] = static_cast<uint8_t>(2 * name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        reply[3 + 2 * i] = static_cast<uint8_t>(name[i]);
        reply[4 + 2 * i] = static_cast<uint8_t>(name[i] >> 8);
    }
    return reply;
}

}  // namespace quivan
