#include "host/features/screen/screen_frames.h"

#include <cstring>

#include "base/byte_order.h"
#include "host/features/screen/tile_grid.h"

namespace quivan {

std::chrono::milliseconds FrameIntervalFor(int rate) {
    return std::chrono::milliseconds(1000 / (rate < 1 ? 1 : rate));
}

void WriteTileFrameHeader(uint8_t* header, int width, int height, uint32_t body_length) {
    std::memset(header, 0, kTileFrameHeaderSize);
    WriteBE32(header, static_cast<uint32_t>(width));
    WriteBE32(header + 4, static_cast<uint32_t>(height));
    WriteBE32(header + 8, body_length);
    header[12] = kTileColumns;
    header[13] = kTileRows;
}

void WriteH264FrameHeader(uint8_t* header, uint32_t access_unit_length) {
    WriteBE32(header, access_unit_length);
}

}  // namespace quivan
