// Discovery: a phone's request (command 16) is answered with the connection policy and the
// computer's name, unless the profile keeps the host hidden from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/connection/security_profile.h"

namespace quivan {

// 0 allow any; 1 conditional with confirmation; 2 conditional without; 3 otherwise.
uint8_t ConnectionPolicyByte(const SecurityProfile& profile);

// The reply (0x05, policy, L, L bytes of UTF-16LE name) or nothing when the host stays
// silent. request is the packet as received; length its byte count.
std::optional<std::vector<uint8_t>> BuildDiscoveryReply(const SecurityProfile& profile,
                                                        const uint8_t* request, int length,
                                                        const std::string& host_name);

}  // namespace quivan
