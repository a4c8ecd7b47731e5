/*
 * Converts the two screen frame headers between host values and their big-endian bytes. One set of
 * offsets serves both the tile header's writer and its parser, so the two stay in step. No buffer
 * length is passed: the caller provides all 16 or 4 bytes.
 */
#include "protocol/screen_frames.h"

#include <cstring>

#include "base/byte_order.h"

namespace quivan {

namespace {
constexpr size_t kWidthOffset = 0;
constexpr size_t kHeightOffset = 4;
constexpr size_t kBodyLengthOffset = 8;
constexpr size_t kColumnsOffset = 12;
constexpr size_t kRowsOffset = 13;
}  // namespace

void SerializeTileFrameHeader(const TileFrameHeader& header, uint8_t* bytes) {
    // Bytes 14 and 15 have no store below, so without this the buffer's old contents would go out
    // in them.
    std::memset(bytes, 0, kTileFrameHeaderSize);
    WriteBE32(bytes + kWidthOffset, header.width);
    WriteBE32(bytes + kHeightOffset, header.height);
    WriteBE32(bytes + kBodyLengthOffset, header.body_length);
    bytes[kColumnsOffset] = header.columns;
    bytes[kRowsOffset] = header.rows;
}

TileFrameHeader ParseTileFrameHeader(const uint8_t* bytes) {
    TileFrameHeader header;
    header.width = ReadBE32(bytes + kWidthOffset);
    header.height = ReadBE32(bytes + kHeightOffset);
    header.body_length = ReadBE32(bytes + kBodyLengthOffset);
    header.columns = bytes[kColumnsOffset];
    header.rows = bytes[kRowsOffset];
    return header;
}

void SerializeH264FrameHeader(uint32_t access_unit_length, uint8_t* bytes) {
    WriteBE32(bytes, access_unit_length);
}

uint32_t ParseH264FrameHeader(const uint8_t* bytes) {
    return ReadBE32(bytes);
}

}  // namespace quivan
