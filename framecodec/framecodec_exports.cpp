// The framecodec exports over the process-wide compressor, encoder and decoder. No exception
// leaves an export.
#include <chrono>
#include <cstdio>
#include <memory>

#include "framecodec/framecodec.h"
#include "framecodec/framecodec_testing.h"
#include "framecodec/h264_decoder.h"
#include "framecodec/h264_encoder.h"
#include "framecodec/lzo_compressor.h"

namespace quivan::framecodec {

namespace {

constexpr std::chrono::milliseconds kPauseAfterPicture{33};

// Built by the first call that needs it, not when the library is loaded.
LzoCompressor& Compressor() {
    static LzoCompressor compressor;
    return compressor;
}

H264Encoder& Encoder() {
    static H264Encoder encoder;
    return encoder;
}

// Kept apart from the decoder so that the setting outlives it: each H264DecoderInit reads it anew.
std::chrono::milliseconds& DecoderPause() {
    static std::chrono::milliseconds pause = kPauseAfterPicture;
    return pause;
}

// Null until H264DecoderInit succeeds and again after H264DecoderRelease; H264Decode answers false
// while it is null.
std::unique_ptr<H264Decoder>& Decoder() {
    static std::unique_ptr<H264Decoder> decoder;
    return decoder;
}

}  // namespace

// Stores the pause for decoders made later and also hands it to the one now running, if there is
// one.
void SetDecoderPauseAfterPicture(std::chrono::milliseconds pause) {
    DecoderPause() = pause;
    if (Decoder())
        Decoder()->SetPauseAfterPicture(pause);
}

extern "C" {

int Init() {
    try {
        return LzoCompressor::Initialize();
    } catch (...) {
        return -1;
    }
}

// The result is 0 even after an exception, so a zero *out_length is the caller's only sign of that
// failure.
int Compress(const unsigned char* source, uint32_t length, unsigned char* destination,
             uint32_t* out_length) {
    try {
        Compressor().Compress(source, length, destination, out_length);
    } catch (...) {
        *out_length = 0;
    }
    return 0;
}

bool H264Init(int src_width, int src_height, int dst_width, int dst_height, int bit_rate) {
    try {
        return Encoder().Init(src_width, src_height, dst_width, dst_height, bit_rate);
    } catch (...) {
        // An exception can leave the encoder half set up; releasing it drops whatever was already
        // made.
        Encoder().Release();
        return false;
    }
}

bool H264Encode(const unsigned char* source, int stride, int64_t pts, unsigned char* out,
                int* out_length) {
    try {
        return Encoder().Encode(source, stride, pts, out, out_length);
    } catch (...) {
        if (out_length)
            *out_length = 0;
        return false;
    }
}

void H264Release() {
    try {
        Encoder().Release();
    } catch (...) {
    }
}

bool H264DecoderInit(unsigned char* picture) {
    try {
        // The old decoder goes first, so a failed start leaves none at all rather than one still
        // writing to the previous picture area.
        Decoder().reset();
        auto decoder = std::make_unique<H264Decoder>(kDecoderPictureAreaBytes, DecoderPause());
        if (!decoder->Init(picture))
            return false;
        // Stored only after Init succeeded, so H264Decode never meets a decoder that failed to
        // start.
        Decoder() = std::move(decoder);
        return true;
    } catch (...) {
        return false;
    }
}

bool H264Decode(const unsigned char* data, int length, int* width, int* height) {
    try {
        return Decoder() && Decoder()->Decode(data, length, width, height);
    } catch (...) {
        return false;
    }
}

void H264DecoderRelease() {
    try {
        Decoder().reset();
    } catch (...) {
    }
}

}  // extern "C"

}  // namespace quivan::framecodec
