/*
 * Turns bottom-up BGR pictures into H.264 access units through one scaler, one reused YUV frame
 * and one reused packet. Init builds these step by step and sets ready_ last, so Encode refuses to
 * run on a half-built encoder. A failed Init leaves what it made in the members; the next Init or
 * the destructor frees it through Release, which copes with any subset. Each Encode overwrites the
 * frame, sends it and asks for at most one packet.
 */
#include "framecodec/h264_encoder.h"

#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "base/log.h"
#include "framecodec/ffmpeg_log.h"

namespace quivan::framecodec {

namespace {

bool DimensionsAccepted(int width, int height) {
    return width >= 1 && height >= 1 && width <= H264Encoder::kMaxDimension &&
           height <= H264Encoder::kMaxDimension;
}

// H.264 with 4:2:0 chroma needs even dimensions: an odd one (at most kMaxDimension) grows by one.
int EvenDimension(int dimension) {
    return dimension % 2 != 0 ? dimension + 1 : dimension;
}

// Prefers libx264, whose private options Init sets, and falls back to whatever H.264 encoder
// FFmpeg offers; null when there is none.
const AVCodec* FindH264Encoder() {
    if (const AVCodec* x264 = avcodec_find_encoder_by_name("libx264"))
        return x264;
    return avcodec_find_encoder(AV_CODEC_ID_H264);
}

}  // namespace

H264Encoder::~H264Encoder() {
    Release();
}

bool H264Encoder::Init(int src_width, int src_height, int dst_width, int dst_height, int bit_rate) {
    Release();
    if (!DimensionsAccepted(src_width, src_height) || !DimensionsAccepted(dst_width, dst_height)) {
        Log("H.264 encoder: picture sizes %d x %d -> %d x %d refused", src_width, src_height,
            dst_width, dst_height);
        return false;
    }
    const int encoded_width = EvenDimension(dst_width);
    const int encoded_height = EvenDimension(dst_height);
    KeepOnlyFfmpegErrors();

    const AVCodec* codec = FindH264Encoder();
    if (!codec) {
        std::fputs("Codec not found\n", stderr);
        return false;
    }
    context_ = avcodec_alloc_context3(codec);
    if (!context_) {
        std::fputs("Could not allocate video codec context\n", stderr);
        return false;
    }
    context_->bit_rate = bit_rate;
    context_->width = encoded_width;
    context_->height = encoded_height;
    context_->time_base = AVRational{1, 25};
    context_->framerate = AVRational{25, 1};
    context_->gop_size = 10;
    context_->max_b_frames = 1;
    context_->pix_fmt = AV_PIX_FMT_YUV420P;
    // These must be set before avcodec_open2, which applies them. Their results are ignored, so a
    // fallback encoder that refuses them does not make Init fail here.
    av_opt_set(context_->priv_data, "preset", "ultrafast", 0);
    av_opt_set(context_->priv_data, "tune", "zerolatency", 0);
    if (avcodec_open2(context_, codec, nullptr) < 0) {
        std::fputs("Could not open codec\n", stderr);
        return false;
    }
    frame_ = av_frame_alloc();
    if (!frame_) {
        std::fputs("Could not allocate video frame\n", stderr);
        return false;
    }
    frame_->format = context_->pix_fmt;
    frame_->width = context_->width;
    frame_->height = context_->height;
    if (av_image_alloc(frame_->data, frame_->linesize, frame_->width, frame_->height,
                       AV_PIX_FMT_YUV420P, 32) < 0) {
        std::fputs("Could not allocate raw picture buffer\n", stderr);
        return false;
    }
    // Tells Release that data[0] owns an image buffer: av_frame_free releases only
    // reference-counted buffers, not memory from av_image_alloc.
    planes_allocated_ = true;
    packet_ = av_packet_alloc();
    source_width_ = src_width;
    source_height_ = src_height;
    scaler_ = sws_getContext(src_width, src_height, AV_PIX_FMT_BGR24, frame_->width, frame_->height,
                             AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!packet_ || !scaler_) {
        Log("H.264 encoder: could not create the packet or the scaler");
        return false;
    }
    // Uses the sizes the caller gave, not the rounded ones, as the caller's buffer is sized from
    // them: 641 x 481 is encoded as 642 x 482 but leaves room for 641 * 481 * 3 = 924963 bytes.
    out_capacity_ = int64_t{dst_width} * dst_height * 3;
    ready_ = true;
    return true;
}

bool H264Encoder::Encode(const uint8_t* source, int stride, int64_t pts, uint8_t* out,
                         int* out_length) {
    if (out_length)
        *out_length = 0;
    if (!ready_ || !source || !out || !out_length)
        return false;
    // Padded rows are fine: a 1366-pixel row takes 4098 bytes, so a stride of 4100 passes. The
    // test also turns away negative strides.
    if (stride < 3 * source_width_) {
        Log("H.264 encoder: source stride %d is below the row size %d", stride, 3 * source_width_);
        return false;
    }
    // The last row in memory is the top of the picture: walk the rows backwards.
    const uint8_t* top_row = source + static_cast<ptrdiff_t>(stride) * (source_height_ - 1);
    const int negative_stride = -stride;
    sws_scale(scaler_, &top_row, &negative_stride, 0, source_height_, frame_->data,
              frame_->linesize);
    frame_->pts = pts;
    // The planes are not reference-counted, so FFmpeg copies them and the next call may overwrite
    // the frame.
    if (avcodec_send_frame(context_, frame_) < 0)
        return false;

    const int received = avcodec_receive_packet(context_, packet_);
    if (received < 0)
        return false;  // EAGAIN: the encoder holds the frame back
    bool copied = false;
    if (packet_->size > out_capacity_) {
        Log("H.264 encoder: access unit of %d bytes exceeds the %lld-byte output buffer; dropped",
            packet_->size, static_cast<long long>(out_capacity_));
    } else {
        std::memcpy(out, packet_->data, static_cast<size_t>(packet_->size));
        *out_length = packet_->size;
        copied = true;
    }
    // Runs for copied and dropped units alike, and only after the copy, because it gives up the
    // packet's data.
    av_packet_unref(packet_);
    return copied;
}

void H264Encoder::Release() {
    ready_ = false;
    if (context_)
        avcodec_free_context(&context_);
    if (frame_) {
        // The planes go first, while frame_ still holds their address.
        if (planes_allocated_)
            av_freep(&frame_->data[0]);
        av_frame_free(&frame_);
    }
    planes_allocated_ = false;
    if (packet_)
        av_packet_free(&packet_);
    if (scaler_) {
        sws_freeContext(scaler_);
        scaler_ = nullptr;
    }
    source_width_ = source_height_ = 0;
    out_capacity_ = 0;
}

// Depends on the context, not on ready_, so it can be nonzero after an Init that failed later on.
int H264Encoder::EncodedWidth() const {
    return context_ ? context_->width : 0;
}
int H264Encoder::EncodedHeight() const {
    return context_ ? context_->height : 0;
}

}  // namespace quivan::framecodec
