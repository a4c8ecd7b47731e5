// Video from the phone: the chunks on the feature connection (phone to host), each a 4-byte
// big-endian length N and N bytes of the H.264 byte stream (Annex B; chunks may cut the
// stream anywhere), and the control command on the main link (22: byte 1 the control value,
// answered with kReplyVideoControl while a renderer runs).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "protocol/command_packet.h"

namespace quivan {

// The longest chunk the host takes.
inline constexpr uint32_t kVideoChunkLimit = 1024000;
inline constexpr size_t kVideoChunkHeaderSize = 4;

std::array<uint8_t, kVideoChunkHeaderSize> SerializeVideoChunkHeader(uint32_t length);
uint32_t ParseVideoChunkHeader(const uint8_t* bytes);

// The control values (the renderer's, protocol/video_bridge_layout.h, passed through).
std::vector<uint8_t> SerializeVideoControl(uint8_t control);
uint8_t ParseVideoControl(const CommandPacket& packet);

}  // namespace quivan
