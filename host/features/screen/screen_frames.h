// The screen stream's frames on the feature connection (host to phone) and its pacing.
//
// Tile-difference frame, integers big-endian: picture width (4 bytes), picture height (4),
// body length N (4), tile columns 8 (1), tile rows 8 (1), two zero bytes, then N bytes of one
// LZO1X stream whose content is the tile-difference stream of the picture.
//
// H.264 frame: the access unit's length N (4 bytes, big-endian), then the N bytes of the
// access unit as the encoder gave it (Annex B byte stream).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace quivan {

inline constexpr size_t kTileFrameHeaderSize = 16;
inline constexpr size_t kH264FrameHeaderSize = 4;

// Time between two captures of the tile-difference stream at `rate` frames per second:
// 1000 div rate milliseconds. A rate below 1 counts as 1 (one frame a second).
std::chrono::milliseconds FrameIntervalFor(int rate);

// The 16 header bytes of a tile-difference frame.
void WriteTileFrameHeader(uint8_t* header, int width, int height, uint32_t body_length);

// The 4 header bytes of an H.264 frame.
void WriteH264FrameHeader(uint8_t* header, uint32_t access_unit_length);

}  // namespace quivan
