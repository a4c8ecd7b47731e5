// The video receive loop: the phone sends its H.264 byte stream on the feature connection as
// chunks (protocol/video_chunk.h); the stream's receives may cut and glue chunks anywhere.
// Every whole chunk of at least one byte goes to the sink; chunks of length 0 are read and
// dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "host/connection/phone_link.h"
#include "protocol/video_chunk.h"

namespace quivan {

enum class VideoStreamEnd {
    kLinkClosed,    // a receive failed or the phone closed the connection
    kChunkTooLong,  // a length above kVideoChunkLimit: the stream cannot be followed further
    kStopped,       // the sink took no more chunks
};

const char* VideoStreamEndText(VideoStreamEnd end);

class VideoChunkReceiver {
public:
    // False: take no more chunks.
    using ChunkSink = std::function<bool(const uint8_t* data, uint32_t length)>;

    VideoChunkReceiver(PhoneLink& link, ChunkSink sink);

    // Receives chunks until the stream ends; `*length` of the chunk that was refused.
    VideoStreamEnd Run(uint32_t* refused_length = nullptr);

private:
    // Fills count bytes with as many receives as it takes; false when the link ends first.
    bool ReceiveExactly(uint8_t* buffer, uint32_t count);

    PhoneLink& link_;
    ChunkSink sink_;
    std::unique_ptr<uint8_t[]> buffer_;
};

}  // namespace quivan
