// The video from the phone on a Wi-Fi feature channel: starts the renderer, then runs the
// receive thread (chunks from the feature connection into a frame queue of 3 slots, waiting
// while all 3 are unread) and the decoder thread (the queue into the renderer's picture area). The
// phone closing its connection, or a chunk too long to take, ends the channel; the teardown then
// stops both threads, shuts the renderer down and frees the decoder.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "base/manual_reset_event.h"
#include "host/connection/frame_queue.h"
#include "host/features/channel/feature_workers.h"
#include "host/features/video/video_active_renderer.h"
#include "host/features/video/video_chunk_credits.h"
#include "host/features/video/video_decoder_loop.h"
#include "host/features/video/video_picture_decoder.h"
#include "host/features/video/video_renderer_bridge.h"

namespace quivan {

inline constexpr uint32_t kVideoChunkSlots = 3;

struct VideoWorkerParts {
    SharedObjectsPort& shared_objects;
    ProcessPort& processes;
    const VideoRendererSettings& renderer;
    const VideoDecoderMaker& make_decoder;
    ActiveVideoRenderer& active;
};

class VideoReceiveWorker : public FeatureWorker {
public:
    VideoReceiveWorker(const FeatureWorkerContext& context, const VideoWorkerParts& parts);
    ~VideoReceiveWorker() override;

    // Makes the decoder, starts the renderer and both threads; false with a reason, and
    // nothing left running, when the decoder or the renderer cannot be had.
    bool Start(std::string* why);
    // The feature connection must have been shut down, so that the receive thread returns.
    void Stop() override;

private:
    void RunReceive();

    PhoneLink& link_;
    ManualResetEvent& quit_;
    const VideoDecoderMaker& make_decoder_;
    ActiveVideoRenderer& active_;
    VideoRendererBridge renderer_;
    std::unique_ptr<VideoPictureDecoder> decoder_;
    FrameQueue chunks_;
    VideoChunkCredits credits_{kVideoChunkSlots};
    ManualResetEvent chunk_ready_;
    ManualResetEvent decoder_stop_;
    std::unique_ptr<VideoDecoderLoop> decoder_loop_;
    std::thread receive_thread_;
    std::thread decoder_thread_;
    bool stopped_ = false;
};

}  // namespace quivan
