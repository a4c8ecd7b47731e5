// H264Encoder: scales 24-bit bottom-up BGR screen pictures to YUV 4:2:0 and encodes them with
// libx264 tuned for latency (preset ultrafast, tune zerolatency, a key frame every 10 frames,
// one B-frame, time base 1/25), one access unit per call.
#pragma once

#include <cstdint>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace quivan::framecodec {

class H264Encoder {
public:
    // Largest width or height accepted for the source or the destination.
    static constexpr int kMaxDimension = 16384;

    H264Encoder() = default;
    ~H264Encoder();
    H264Encoder(const H264Encoder&) = delete;
    H264Encoder& operator=(const H264Encoder&) = delete;

    // Prepares the encoder for src_width x src_height sources, encoded at dst_width x
    // dst_height (an odd destination dimension grows by one). Start-up failures write their
    // message to standard error and return false; Release() frees what was made.
    bool Init(int src_width, int src_height, int dst_width, int dst_height, int bit_rate);

    // Encodes one source picture: bottom-up rows `stride` bytes apart, the bottom row first
    // in memory. True when an access unit came out and was copied to `out`, which holds
    // dst_width * dst_height * 3 bytes as given to Init; `out_length` is its size, 0 otherwise.
    // An access unit larger than that is dropped with a log line.
    bool Encode(const uint8_t* source, int stride, int64_t pts, uint8_t* out, int* out_length);

    void Release();
    bool IsReady() const { return ready_; }
    // The encoded picture size (the destination, made even).
    int EncodedWidth() const;
    int EncodedHeight() const;

private:
    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
    bool planes_allocated_ = false;
    SwsContext* scaler_ = nullptr;
    AVPacket* packet_ = nullptr;
    int source_width_ = 0;
    int source_height_ = 0;
    int64_t out_capacity_ = 0;
    bool ready_ = false;
};

}  // namespace quivan::framecodec
