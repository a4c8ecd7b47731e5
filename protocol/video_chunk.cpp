/*
 * Encodes and decodes the chunk length header and the two-byte video control command; checking a
 * length against kVideoChunkLimit is left to the caller.
 */
#include "protocol/video_chunk.h"

#include "base/byte_order.h"

namespace quivan {

namespace {
constexpr size_t kControlOffset = 1;
}  // namespace

std::array<uint8_t, kVideoChunkHeaderSize> SerializeVideoChunkHeader(uint32_t length) {
    std::array<uint8_t, kVideoChunkHeaderSize> bytes;
    WriteBE32(bytes.data(), length);
    return bytes;
}

uint32_t ParseVideoChunkHeader(const uint8_t* bytes) {
    return ReadBE32(bytes);
}

std::vector<uint8_t> SerializeVideoControl(uint8_t control) {
    return {kCmdVideoControl, control};
}

uint8_t ParseVideoControl(const CommandPacket& packet) {
    // The packet's length is not consulted here.
    return packet.bytes[kControlOffset];
}

}  // namespace quivan
