// The host's one-byte answers on the main link (and the first byte of its longer ones).
#pragma once

#include <cstdint>

namespace quivan {

inline constexpr uint8_t kReplyPing = 0x01;                   // command 8
inline constexpr uint8_t kReplyNewerClient = 0x02;            // command 9: the version reply
inline constexpr uint8_t kReplyUpdateServerListening = 0x03;  // command 10
inline constexpr uint8_t kReplyFeatureStarted = 0x04;         // commands 12, 19, 21, 23
inline constexpr uint8_t kReplyDiscovery = 0x05;              // command 16: the discovery reply
inline constexpr uint8_t kReplyTextStored = 0x7F;             // commands 0, 1, 7
inline constexpr uint8_t kReplyVideoControl = 0x7F;           // command 22

}  // namespace quivan
