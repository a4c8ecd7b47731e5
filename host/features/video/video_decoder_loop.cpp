#include "host/features/video/video_decoder_loop.h"

#include "base/log.h"
#include "protocol/video_bridge_layout.h"

namespace quivan {

VideoDecoderLoop::VideoDecoderLoop(VideoPictureDecoder& decoder, FrameQueue& chunks,
                                   ManualResetEvent& chunk_ready, const ManualResetEvent& stop,
                                   VideoRendererBridge& renderer, VideoChunkCredits& credits)
    : decoder_(decoder),
      chunks_(chunks),
      chunk_ready_(chunk_ready),
      stop_(stop),
      renderer_(renderer),
      credits_(credits) {}

void VideoDecoderLoop::Run() {
    decoder_ready_ = decoder_.Init(renderer_.PictureArea());
    if (!decoder_ready_)
        Log("video: the H.264 decoder cannot be made: chunks are dropped");
    // The renderer starts out drawing this size.
    width_ = kInitialVideoWidth;
    height_ = kInitialVideoHeight;
    const auto decode = [this](const uint8_t* data, uint32_t length) { DecodeChunk(data, length); };
    while (!stop_.IsSet()) {
        chunk_ready_.Wait();
        // Reset before taking: a chunk queued from here on sets the event again.
        chunk_ready_.Reset();
        while (!stop_.IsSet() && chunks_.TakeFrame(decode))
            credits_.Release();
    }
    renderer_.SendQuit();
    decoder_.Release();
}

void VideoDecoderLoop::DecodeChunk(const uint8_t* data, uint32_t length) {
    if (!decoder_ready_)
        return;
    int width = 0;
    int height = 0;
    if (!decoder_.Decode(data, static_cast<int>(length), &width, &height))
        return;
    if (width == width_ && height == height_)
        return;
    // Refused only while a quit is pending, when the size no longer matters.
    renderer_.SendPictureSize(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    width_ = width;
    height_ = height;
}

}  // namespace quivan
