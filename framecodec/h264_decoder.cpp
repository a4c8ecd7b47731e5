/*
 * Turns an H.264 byte stream, cut at arbitrary points, into packed RGB pictures in memory the
 * caller owns. Decode lets the parser cut each chunk into packets and drains the decoder after
 * each one; WritePicture puts every frame that fits into the same area, so a later picture
 * overwrites an earlier one. Parser and decoder carry state between calls, so chunks must arrive
 * in stream order after a successful Init. Release returns the object to its initial state, and
 * Init starts with it.
 */
#include "framecodec/h264_decoder.h"

#include <cstring>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include "base/log.h"
#include "framecodec/ffmpeg_log.h"
#include "framecodec/picture_fit.h"

namespace quivan::framecodec {

H264Decoder::H264Decoder(size_t capacity, std::chrono::milliseconds pause_after_picture)
    : capacity_(capacity), pause_(pause_after_picture) {}

H264Decoder::~H264Decoder() {
    Release();
}

// The picture area is borrowed: it must hold capacity_ bytes and outlive the decoder's use of it,
// up to Release.
bool H264Decoder::Init(uint8_t* picture) {
    Release();
    if (!picture)
        return false;
    KeepOnlyFfmpegErrors();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec)
        return false;
    context_ = avcodec_alloc_context3(codec);
    if (!context_)
        return false;
    context_->pix_fmt = AV_PIX_FMT_YUV420P;
    // Tells the decoder that packets may end in the middle of a frame.
    context_->flags2 |= AV_CODEC_FLAG2_CHUNKS;
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_ || avcodec_open2(context_, codec, nullptr) < 0) {
        Release();
        return false;
    }
    parser_ = av_parser_init(AV_CODEC_ID_H264);
    if (!parser_) {
        Release();
        return false;
    }
    // Set last: after any failure above, picture_ is still null.
    picture_ = picture;
    return true;
}

bool H264Decoder::Decode(const uint8_t* data, int length, int* width, int* height) {
    if (!IsReady() || !data || length < 1 || !width || !height)
        return false;
    // FFmpeg's bitstream readers may read past the end of the data, so the chunk is copied into a
    // buffer with zeroed padding behind it.
    input_.resize(static_cast<size_t>(length) + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memcpy(input_.data(), data, static_cast<size_t>(length));
    std::memset(input_.data() + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);

    bool written = false;
    int consumed = 0;
    while (consumed < length) {
        uint8_t* packet_data = nullptr;
        int packet_size = 0;
        const int used = av_parser_parse2(parser_, context_, &packet_data, &packet_size,
                                          input_.data() + consumed, length - consumed, 0, 0, 0);
        if (used < 0)
            break;
        consumed += used;
        if (packet_size < 1) {
            // Nothing consumed and nothing produced means another round would loop forever. With
            // bytes consumed but no packet yet, the rest of the chunk is still parsed.
            if (used == 0)
                break;  // the parser keeps the partial packet for the next chunk
            continue;
        }
        // The packet only points at the parser's data and owns nothing, so the unref below just
        // resets its fields.
        packet_->data = packet_data;
        packet_->size = packet_size;
        // A packet the decoder refuses yields no picture; the stream goes on.
        avcodec_send_packet(context_, packet_);
        av_packet_unref(packet_);
        // One packet can release several frames or none, so the decoder is emptied before the next
        // packet is sent. When several are written, width and height describe the last.
        while (avcodec_receive_frame(context_, frame_) == 0) {
            if (WritePicture(width, height))
                written = true;
            av_frame_unref(frame_);
        }
    }
    return written;
}

bool H264Decoder::WritePicture(int* width, int* height) {
    const int decoded_width = frame_->width;
    const int decoded_height = frame_->height;
    const std::optional<PictureFit> fit =
        FitDecodedPicture(decoded_width, decoded_height, capacity_);
    // A size is logged once, not for every frame: a run of 1920 x 1080 pictures written at 960 x
    // 540 gives one line.
    const bool size_news = decoded_width != logged_width_ || decoded_height != logged_height_;
    if (!fit) {
        if (size_news) {
            Log("H.264 decoder: a %d x %d picture does not fit the %zu-byte picture area; "
                "not written",
                decoded_width, decoded_height, capacity_);
        }
        logged_width_ = decoded_width;
        logged_height_ = decoded_height;
        return false;
    }
    if (fit->scale_shift > 0 && size_news) {
        Log("H.264 decoder: a %d x %d picture is written at %d x %d to fit the picture area",
            decoded_width, decoded_height, fit->width, fit->height);
    }
    // A picture written at full size resets the remembered size to 0, so a later switch back to a
    // large one is logged again.
    logged_width_ = fit->scale_shift > 0 ? decoded_width : 0;
    logged_height_ = fit->scale_shift > 0 ? decoded_height : 0;

    const int flags = fit->scale_shift > 0 ? SWS_AREA : SWS_FAST_BILINEAR;
    // Reuses the scaler while sizes and format stay the same; otherwise the old one is freed and
    // replaced, so the result must always be stored back.
    scaler_ = sws_getCachedContext(scaler_, decoded_width, decoded_height,
                                   static_cast<AVPixelFormat>(frame_->format), fit->width,
                                   fit->height, AV_PIX_FMT_RGB24, flags, nullptr, nullptr, nullptr);
    if (!scaler_)
        return false;
    // Packed RGB has a single plane, so only the first of the four entries is used.
    uint8_t* const destination[4] = {picture_, nullptr, nullptr, nullptr};
    const int destination_stride[4] = {fit->stride, 0, 0, 0};
    sws_scale(scaler_, frame_->data, frame_->linesize, 0, decoded_height, destination,
              destination_stride);
    *width = fit->width;
    *height = fit->height;
    stride_ = fit->stride;
    ++picture_count_;
    // The wait runs inside Decode, once per picture: a chunk holding 20 pictures at 33 ms blocks
    // the caller for at least 660 ms.
    if (pause_.count() > 0)
        std::this_thread::sleep_for(pause_);
    return true;
}

// Works on a partly built or already released object, because each pointer is tested and left
// null; Init's failure paths and the destructor rely on this.
void H264Decoder::Release() {
    if (context_)
        avcodec_free_context(&context_);
    if (frame_)
        av_frame_free(&frame_);
    if (packet_)
        av_packet_free(&packet_);
    if (parser_) {
        av_parser_close(parser_);
        parser_ = nullptr;
    }
    if (scaler_) {
        sws_freeContext(scaler_);
        scaler_ = nullptr;
    }
    picture_ = nullptr;
    stride_ = 0;
    picture_count_ = 0;
    logged_width_ = logged_height_ = 0;
    input_.clear();
    input_.shrink_to_fit();
}

}  // namespace quivan::framecodec
