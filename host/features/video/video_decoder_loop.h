// The video decoder thread's work: takes the chunks the receive loop queued, decodes them
// into the renderer's picture area and tells the renderer each new picture size; when it
// ends it tells the renderer to quit and releases the decoder.
#pragma once

#include <cstdint>

#include "base/manual_reset_event.h"
#include "host/connection/frame_queue.h"
#include "host/features/video/video_chunk_credits.h"
#include "host/features/video/video_picture_decoder.h"
#include "host/features/video/video_renderer_bridge.h"

namespace quivan {

class VideoDecoderLoop {
public:
    // chunk_ready: set by the producer after each queued chunk; stop: ends the loop (whoever
    // sets it sets chunk_ready afterwards, to wake the loop); credits: given back a slot after
    // each decoded chunk.
    VideoDecoderLoop(VideoPictureDecoder& decoder, FrameQueue& chunks,
                     ManualResetEvent& chunk_ready, const ManualResetEvent& stop,
                     VideoRendererBridge& renderer, VideoChunkCredits& credits);

    // Runs until stop.
    void Run();

private:
    void DecodeChunk(const uint8_t* data, uint32_t length);

    VideoPictureDecoder& decoder_;
    FrameQueue& chunks_;
    ManualResetEvent& chunk_ready_;
    const ManualResetEvent& stop_;
    VideoRendererBridge& renderer_;
    VideoChunkCredits& credits_;
    bool decoder_ready_ = false;
    int width_ = 0;  // the size last announced to the renderer
    int height_ = 0;
};

}  // namespace quivan
