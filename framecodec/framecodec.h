// The exports of the framecodec library, bound by name at run time: the block compressor
// (Init, Compress), the H.264 encoder (H264Init, H264Encode, H264Release) and the H.264
// decoder (H264DecoderInit, H264Decode, H264DecoderRelease). Each service keeps one
// process-wide instance and is used from one thread at a time.
#pragma once

#include <cstdint>

#include "base/library_export.h"

namespace quivan::framecodec {

// Bytes of the picture area the decoder writes into: the video bridge's picture section.
inline constexpr uint32_t kDecoderPictureAreaBytes = 8388608;

extern "C" {

// The compressor's start-up self-check: 0 when it passes, -1 when it fails.
QUIVAN_EXPORT int Init();
// LZO1X-1 of source into destination, which holds length + length / 16 + 64 + 3 bytes;
// always 0.
QUIVAN_EXPORT int Compress(const unsigned char* source, uint32_t length, unsigned char* destination,
                           uint32_t* out_length);

QUIVAN_EXPORT bool H264Init(int src_width, int src_height, int dst_width, int dst_height,
                            int bit_rate);
// source: 24-bit BGR, bottom-up rows `stride` bytes apart; out: dst_width * dst_height * 3.
QUIVAN_EXPORT bool H264Encode(const unsigned char* source, int stride, int64_t pts,
                              unsigned char* out, int* out_length);
QUIVAN_EXPORT void H264Release();

// picture: kDecoderPictureAreaBytes bytes.
QUIVAN_EXPORT bool H264DecoderInit(unsigned char* picture);
QUIVAN_EXPORT bool H264Decode(const unsigned char* data, int length, int* width, int* height);
QUIVAN_EXPORT void H264DecoderRelease();

}  // extern "C"

// Types of the exports, for binding them by name.
using FramecodecInitFunction = int();
using CompressFunction = int(const unsigned char*, uint32_t, unsigned char*, uint32_t*);
using H264InitFunction = bool(int, int, int, int, int);
using H264EncodeFunction = bool(const unsigned char*, int, int64_t, unsigned char*, int*);
using H264ReleaseFunction = void();
using H264DecoderInitFunction = bool(unsigned char*);
using H264DecodeFunction = bool(const unsigned char*, int, int*, int*);
using H264DecoderReleaseFunction = void();

}  // namespace quivan::framecodec
