// The screen stream's frames (host to phone, on the feature connection).
//
// Tile-difference frame, integers big-endian: picture width (4 bytes), picture height (4),
// body length N (4), tile columns 8 (1), tile rows 8 (1), two zero bytes, then N bytes of one
// LZO1X stream whose content is the tile-difference stream of the picture: each changed tile
// of the 8 x 8 grid, in increasing index, as its index byte and its pixels XORed with the
// previous picture's.
//
// H.264 frame: the access unit's length N (4 bytes, big-endian), then the N bytes of the
// access unit (Annex B byte stream).
#pragma once

#include <cstddef>
#include <cstdint>

namespace quivan {

inline constexpr size_t kTileFrameHeaderSize = 16;
inline constexpr size_t kH264FrameHeaderSize = 4;

inline constexpr int kTileColumns = 8;
inline constexpr int kTileRows = 8;
inline constexpr int kTileCount = kTileColumns * kTileRows;

struct TileFrameHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t body_length = 0;
    uint8_t columns = kTileColumns;
    uint8_t rows = kTileRows;
};

// Writes the kTileFrameHeaderSize header bytes.
void SerializeTileFrameHeader(const TileFrameHeader& header, uint8_t* bytes);
TileFrameHeader ParseTileFrameHeader(const uint8_t* bytes);

// Writes the kH264FrameHeaderSize header bytes.
void SerializeH264FrameHeader(uint32_t access_unit_length, uint8_t* bytes);
uint32_t ParseH264FrameHeader(const uint8_t* bytes);

}  // namespace quivan
