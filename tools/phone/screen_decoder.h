// The phone's side of the screen stream: the pictures restored from the frames the host
// sends on the feature connection (protocol/screen_frames.h). The tile-difference picture
// starts black.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "protocol/screen_frames.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace quivan::phone {

// The largest picture taken: each dimension at most this, and at most kMaxPicturePixels.
inline constexpr int kMaxPictureDimension = 16384;
inline constexpr int64_t kMaxPicturePixels = int64_t{8192} * 8192;

// A picture as packed RGB, top row first, 3 * width bytes per row.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

using quivan::kH264FrameHeaderSize;
using quivan::kTileFrameHeaderSize;
using quivan::ParseTileFrameHeader;
using quivan::TileFrameHeader;

// True when a width x height picture fits the limits above; otherwise false with the reason.
bool PictureSizeAccepted(int64_t width, int64_t height, std::string* error);

// The tile-difference stream restored frame by frame over a picture that starts black (and
// starts black again when the size changes).
class TileStreamDecoder {
public:
    // The largest body a frame of a width x height picture can have: the LZO worst case of a
    // stream that holds every tile.
    static uint64_t MaxBodyLength(uint32_t width, uint32_t height);

    // Checks a header before its body is read: a size outside the limits, a grid that is not
    // 8 x 8 or a body longer than MaxBodyLength is refused (false, with the reason).
    static bool HeaderAccepted(const TileFrameHeader& header, std::string* error);

    // Restores the body (lzo1x_decompress_safe) and XORs its tiles into the picture. False,
    // with the reason, for a refused header, a body that does not decompress, or tiles that
    // are out of order, empty or cut; the picture is then left as it was.
    bool Apply(const TileFrameHeader& header, const uint8_t* body, size_t length,
               std::string* error);

    // The tiles of the last frame applied, in the order they came.
    const std::vector<int>& LastTiles() const { return last_tiles_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    RgbPicture Picture() const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> bitmap_;   // bottom-up BGR rows of 3 * width bytes
    std::vector<uint8_t> stream_;   // the restored tile stream
    std::vector<uint8_t> scratch_;  // the picture being changed
    std::vector<int> last_tiles_;
};

// An H.264 Annex B stream decoded with FFmpeg into RGB pictures.
class H264StreamDecoder {
public:
    using PictureSink = std::function<void(const RgbPicture& picture)>;

    H264StreamDecoder() = default;
    ~H264StreamDecoder();
    H264StreamDecoder(const H264StreamDecoder&) = delete;
    H264StreamDecoder& operator=(const H264StreamDecoder&) = delete;

    // False, with the reason, when FFmpeg has no H.264 decoder.
    bool Open(std::string* error);
    // Decodes one access unit; each picture that comes out goes to `sink`. False, with the
    // reason, when the decoder refuses the data or a picture is refused by its size.
    bool Decode(const uint8_t* data, size_t length, const PictureSink& sink, std::string* error);
    // The pictures the decoder still holds.
    bool Flush(const PictureSink& sink, std::string* error);
    // Pictures that came out with decode errors.
    int DamagedPictures() const { return damaged_; }

private:
    bool Drain(const PictureSink& sink, std::string* error);

    AVCodecContext* context_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    SwsContext* scaler_ = nullptr;
    RgbPicture picture_;
    int damaged_ = 0;
};

}  // namespace quivan::phone
