// The start commands of the features (12 file browser, 19 screen stream, 21 video from the
// phone, 23 presentation), integers big-endian:
//   all   byte 0 the command, byte 1 the link kind (3: a feature connection of its own)
//   19    byte 2 codec, bytes 3-6 width, 7-10 height, 11-14 rate
//   21    byte 2 codec (must be non-zero)
//   23    bytes 2-5 width, 6-9 height
// The host answers each with kReplyFeatureStarted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "protocol/command_packet.h"

namespace quivan {

// Screen stream codecs; video from the phone needs a non-zero one.
inline constexpr uint8_t kCodecTileDifference = 0;
inline constexpr uint8_t kCodecH264 = 1;

// What a start command carries; fields its command does not carry are 0.
struct FeatureStart {
    uint8_t command = kCmdFileBrowser;
    uint8_t link_kind = 0;
    uint8_t codec = 0;    // 19, 21
    uint32_t width = 0;   // 19, 23
    uint32_t height = 0;  // 19, 23
    uint32_t rate = 0;    // 19: frames per second, or bits per second with H.264
};

FeatureStart ParseFeatureStart(const CommandPacket& packet);

// A start command as a phone sends it: 16 bytes, the fields of its command in place.
inline constexpr size_t kFeatureStartSize = 16;
std::vector<uint8_t> SerializeFeatureStart(const FeatureStart& start);

}  // namespace quivan
