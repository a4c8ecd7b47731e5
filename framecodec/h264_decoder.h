// H264Decoder: cuts an arbitrarily chunked H.264 byte stream into packets with the H.264
// parser, decodes them and writes each picture as packed RGB into the caller's picture area
// (rows 3 * P bytes apart, P the smallest power of two not below the width, top row first).
// A picture too large for the area is scaled down by a power of two (picture_fit.h); the
// scaled size is the one reported.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVCodecParserContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace quivan::framecodec {

class H264Decoder {
public:
    // `capacity`: bytes of the picture area; `pause_after_picture`: the wait after each
    // written picture, which holds the picture rate down.
    H264Decoder(size_t capacity, std::chrono::milliseconds pause_after_picture);
    ~H264Decoder();
    H264Decoder(const H264Decoder&) = delete;
    H264Decoder& operator=(const H264Decoder&) = delete;

    // Makes the decoder and the parser; `picture` is the area written by Decode. False when
    // the decoder cannot be made (what was made is freed).
    bool Init(uint8_t* picture);

    // Parses and decodes `length` bytes. True when at least one picture was written during
    // this call; `width` and `height` then hold the size of the last one. A partial packet at
    // the end of the chunk is kept for the next call.
    bool Decode(const uint8_t* data, int length, int* width, int* height);

    void Release();
    bool IsReady() const { return context_ != nullptr; }

    void SetPauseAfterPicture(std::chrono::milliseconds pause) { pause_ = pause; }
    // Row pitch of the last written picture, bytes.
    int PictureStride() const { return stride_; }
    // Pictures written since Init.
    uint64_t PictureCount() const { return picture_count_; }

private:
    bool WritePicture(int* width, int* height);

    const size_t capacity_;
    std::chrono::milliseconds pause_;
    uint8_t* picture_ = nullptr;
    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
    SwsContext* scaler_ = nullptr;
    AVCodecParserContext* parser_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::vector<uint8_t> input_;  // the chunk with the zeroed padding the parser may read
    int stride_ = 0;
    uint64_t picture_count_ = 0;
    int logged_width_ = 0;  // the last decoded size that was refused or scaled (logged once)
    int logged_height_ = 0;
};

}  // namespace quivan::framecodec
