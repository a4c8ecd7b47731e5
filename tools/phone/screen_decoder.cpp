/*
 * Turns received screen frames into RGB pictures along two separate paths. TileStreamDecoder
 * decompresses a body and XORs its tiles into a picture it keeps between frames, so frames must be
 * applied in the order they were sent. H264StreamDecoder must be opened first, then feeds access
 * units to FFmpeg and hands finished pictures to a sink; Flush brings out those still held. Both
 * paths put their sizes through PictureSizeAccepted before allocating picture memory.
 */
#include "tools/phone/screen_decoder.h"

#include <lzo/lzo1x.h>

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace quivan::phone {

namespace {

// Returns false so that a caller can set the reason and leave in one statement; error may be null.
bool Fail(std::string* error, const std::string& why) {
    if (error)
        *error = why;
    return false;
}

std::string FfmpegError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

// The dimensions are tested first, so the product cannot overflow. 16384 x 4096 is exactly the
// pixel limit and passes; 16384 x 16384 is refused although each side is allowed.
bool PictureSizeAccepted(int64_t width, int64_t height, std::string* error) {
    if (width < 1 || height < 1 || width > kMaxPictureDimension || height > kMaxPictureDimension ||
        width * height > kMaxPicturePixels) {
        return Fail(error, "a " + std::to_string(width) + " x " + std::to_string(height) +
                               " picture is refused (too large for the buffers, or empty)");
    }
    return true;
}

// The stream is 3 bytes per pixel plus one number byte per tile, and the rest is the room LZO
// needs for data that does not compress. For 16 x 8: 384 + 64 = 448, and 448 + 28 + 64 + 3 = 543.
uint64_t TileStreamDecoder::MaxBodyLength(uint32_t width, uint32_t height) {
    const uint64_t stream = uint64_t{width} * height * 3 + kTileCount;
    return stream + stream / 16 + 64 + 3;
}

bool TileStreamDecoder::HeaderAccepted(const TileFrameHeader& header, std::string* error) {
    if (!PictureSizeAccepted(header.width, header.height, error))
        return false;
    if (header.columns != kTileColumns || header.rows != kTileRows) {
        return Fail(error, "a " + std::to_string(header.columns) + " x " +
                               std::to_string(header.rows) + " tile grid is not 8 x 8");
    }
    if (header.body_length > MaxBodyLength(header.width, header.height))
        return Fail(error, "a body of " + std::to_string(header.body_length) +
                               " bytes is longer than any frame of this size");
    return true;
}

bool TileStreamDecoder::Apply(const TileFrameHeader& header, const uint8_t* body, size_t length,
                              std::string* error) {
    // Cleared first, so LastTiles is empty after a refused frame.
    last_tiles_.clear();
    if (!HeaderAccepted(header, error))
        return false;
    if (length != header.body_length)
        return Fail(error, "the body is not as long as its header says");
    static const bool lzo_ready = lzo_init() == LZO_E_OK;
    if (!lzo_ready)
        return Fail(error, "the LZO library failed its self-check");
    const int w = static_cast<int>(header.width);
    const int h = static_cast<int>(header.height);
    const size_t picture_size = static_cast<size_t>(w) * h * 3;
    stream_.resize(picture_size + kTileCount);
    // In: the room in stream_. Out: the bytes restored. The safe decompressor reports an error
    // instead of writing past that room.
    lzo_uint restored = stream_.size();
    if (lzo1x_decompress_safe(body, length, stream_.data(), &restored, nullptr) != LZO_E_OK)
        return Fail(error, "the body is not an LZO1X stream of a tile-difference frame");

    // Worked on a copy, so that a bad frame leaves the picture as it was.
    if (w == width_ && h == height_) {
        scratch_ = bitmap_;
    } else {
        // On zeroes, XOR stores the tile's own bytes, so a new size needs no special case.
        scratch_.assign(picture_size, 0);
    }
    std::vector<int> tiles;
    size_t at = 0;
    // Starting at -1 lets tile 0 come first. Numbers must then rise, which rules out repeats: 5
    // after 5 fails just as 3 after 5 does.
    int previous = -1;
    while (at < restored) {
        const int tile = stream_[at++];
        if (tile >= kTileCount || tile <= previous)
            return Fail(error, "tile " + std::to_string(tile) + " comes after tile " +
                                   std::to_string(previous));
        previous = tile;
        const int i = tile / kTileColumns, j = tile % kTileColumns;
        const int x = (w / kTileColumns) * j, y = (h / kTileRows) * i;
        // The last column and row take the remainder of the division. At width 645, columns 0 to 6
        // are 80 pixels wide and column 7 is 645 - 560 = 85.
        const int tile_width =
            j < kTileColumns - 1 ? w / kTileColumns : w - (kTileColumns - 1) * (w / kTileColumns);
        const int tile_height =
            i < kTileRows - 1 ? h / kTileRows : h - (kTileRows - 1) * (h / kTileRows);
        const size_t row_bytes = static_cast<size_t>(tile_width) * 3;
        if (tile_width < 1 || tile_height < 1)
            return Fail(error, "tile " + std::to_string(tile) + " is empty at this size");
        // at never exceeds restored here, so the subtraction cannot wrap. This check keeps the XOR
        // loop inside the restored bytes.
        if (restored - at < row_bytes * static_cast<size_t>(tile_height))
            return Fail(error, "tile " + std::to_string(tile) + " is cut short");
        for (int row = y; row < y + tile_height; ++row) {
            uint8_t* line = scratch_.data() + (static_cast<size_t>(row) * w + x) * 3;
            for (size_t b = 0; b < row_bytes; ++b)
                line[b] ^= stream_[at++];
        }
        tiles.push_back(tile);
    }
    // Nothing can be refused from here on, so size, pixels and tile list change together. The swap
    // leaves the old buffer in scratch_ for the next frame.
    width_ = w;
    height_ = h;
    bitmap_.swap(scratch_);
    last_tiles_ = std::move(tiles);
    return true;
}

// Flips the rows and swaps blue and red: with height 8, output row 0 comes from bitmap row 7.
// Before the first applied frame the result is empty.
RgbPicture TileStreamDecoder::Picture() const {
    RgbPicture picture{width_, height_, std::vector<uint8_t>(bitmap_.size())};
    const size_t row_bytes = static_cast<size_t>(width_) * 3;
    for (int row = 0; row < height_; ++row) {
        const uint8_t* from = bitmap_.data() + static_cast<size_t>(height_ - 1 - row) * row_bytes;
        uint8_t* to = picture.rgb.data() + static_cast<size_t>(row) * row_bytes;
        for (size_t b = 0; b < row_bytes; b += 3) {
            to[b] = from[b + 2];
            to[b + 1] = from[b + 1];
            to[b + 2] = from[b];
        }
    }
    return picture;
}

// These calls accept null, so a decoder that was never opened or only partly opened can be
// destroyed too.
H264StreamDecoder::~H264StreamDecoder() {
    sws_freeContext(scaler_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&context_);
}

// Call it once per object, since it does not free earlier pointers. What a failed call has
// allocated is left to the destructor.
bool H264StreamDecoder::Open(std::string* error) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec)
        return Fail(error, "FFmpeg has no H.264 decoder");
    context_ = avcodec_alloc_context3(codec);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!context_ || !packet_ || !frame_)
        return Fail(error, "out of memory for the H.264 decoder");
    if (int code = avcodec_open2(context_, codec, nullptr); code < 0)
        return Fail(error, "the H.264 decoder does not open: " + FfmpegError(code));
    return true;
}

bool H264StreamDecoder::Decode(const uint8_t* data, size_t length, const PictureSink& sink,
                               std::string* error) {
    if (!context_)
        return Fail(error, "the decoder is not open");
    if (length == 0 || length > static_cast<size_t>(INT32_MAX))
        return Fail(error, "an access unit of " + std::to_string(length) + " bytes");
    // The packet borrows the caller's bytes without owning them. FFmpeg copies such data if it
    // needs it later, so the pointer is cleared right after the call.
    packet_->data = const_cast<uint8_t*>(data);
    packet_->size = static_cast<int>(length);
    const int code = avcodec_send_packet(context_, packet_);
    packet_->data = nullptr;
    packet_->size = 0;
    if (code < 0)
        return Fail(error, "the decoder refuses an access unit: " + FfmpegError(code));
    // Taking out all ready pictures now leaves the decoder able to accept the next access unit.
    return Drain(sink, error);
}

bool H264StreamDecoder::Flush(const PictureSink& sink, std::string* error) {
    if (!context_)
        return true;
    // A null packet tells FFmpeg that the stream has ended; it then releases the pictures it held
    // back and takes no further data.
    avcodec_send_packet(context_, nullptr);
    return Drain(sink, error);
}

bool H264StreamDecoder::Drain(const PictureSink& sink, std::string* error) {
    for (;;) {
        const int code = avcodec_receive_frame(context_, frame_);
        // EAGAIN means more input is needed, EOF that a flush is complete; neither is a failure.
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
            return true;
        if (code < 0)
            return Fail(error, "the decoder failed: " + FfmpegError(code));
        // A damaged picture is counted but still delivered.
        if (frame_->decode_error_flags != 0 || (frame_->flags & AV_FRAME_FLAG_CORRUPT) != 0)
            ++damaged_;
        const int w = frame_->width, h = frame_->height;
        // The size comes from the stream and can change between pictures, so it is checked each
        // time.
        if (!PictureSizeAccepted(w, h, error)) {
            av_frame_unref(frame_);
            return false;
        }
        // The context is reused while size and format stay the same and replaced when they change.
        // Input and output sizes are equal, so only the pixel format is converted.
        scaler_ = sws_getCachedContext(scaler_, w, h, static_cast<AVPixelFormat>(frame_->format), w,
                                       h, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
        if (!scaler_) {
            av_frame_unref(frame_);
            return Fail(error, "no conversion of the decoded pictures to RGB");
        }
        picture_.width = w;
        picture_.height = h;
        picture_.rgb.resize(static_cast<size_t>(w) * h * 3);
        uint8_t* planes[4] = {picture_.rgb.data(), nullptr, nullptr, nullptr};
        const int strides[4] = {w * 3, 0, 0, 0};
        sws_scale(scaler_, frame_->data, frame_->linesize, 0, h, planes, strides);
        av_frame_unref(frame_);
        // The sink gets a reference to a buffer that the next picture overwrites, so it must copy
        // what it wants to keep.
        sink(picture_);
    }
}

}  // namespace quivan::phone
