#include "host/features/video/video_receive_worker.h"

#include "base/log.h"
#include "host/features/video/video_chunk_receiver.h"

namespace quivan {

VideoReceiveWorker::VideoReceiveWorker(const FeatureWorkerContext& context,
                                       const VideoWorkerParts& parts)
    : link_(context.link),
      quit_(context.quit),
      make_decoder_(parts.make_decoder),
      active_(parts.active),
      renderer_(parts.shared_objects, parts.processes, parts.renderer),
      chunks_(kVideoChunkSlots, kVideoChunkLimit) {}

VideoReceiveWorker::~VideoReceiveWorker() {
    Stop();
}

bool VideoReceiveWorker::Start(std::string* why) {
    decoder_ = make_decoder_(why);
    if (!decoder_)
        return false;
    if (!renderer_.Start(why)) {
        decoder_.reset();
        return false;
    }
    active_.Set(&renderer_);
    decoder_loop_ = std::make_unique<VideoDecoderLoop>(*decoder_, chunks_, chunk_ready_,
                                                       decoder_stop_, renderer_, credits_);
    decoder_thread_ = std::thread([this] { decoder_loop_->Run(); });
    receive_thread_ = std::thread([this] { RunReceive(); });
    return true;
}

void VideoReceiveWorker::RunReceive() {
    VideoChunkReceiver receiver(link_, [this](const uint8_t* data, uint32_t length) {
        // Never over a chunk the decoder has not taken yet.
        if (!credits_.Acquire())
            return false;
        chunks_.PushFrame(data, length);
        chunk_ready_.Set();
        return true;
    });
    uint32_t refused = 0;
    const VideoStreamEnd end = receiver.Run(&refused);
    if (end == VideoStreamEnd::kChunkTooLong) {
        Log("video: the phone sent a chunk of %u bytes (at most %u are taken): ending the video",
            refused, kVideoChunkLimit);
    } else {
        Log("video: %s", VideoStreamEndText(end));
    }
    // The renderer's quit first: once the channel's quit is set, the channel counts as ending.
    renderer_.SendQuit();
    quit_.Set();
}

void VideoReceiveWorker::Stop() {
    if (stopped_)
        return;
    stopped_ = true;
    // A receive thread waiting for a slot gives up; one in a receive returns, as the link is
    // down.
    credits_.Close();
    if (receive_thread_.joinable())
        receive_thread_.join();
    decoder_stop_.Set();
    chunk_ready_.Set();
    if (decoder_thread_.joinable())
        decoder_thread_.join();
    active_.Clear(&renderer_);
    renderer_.Shutdown();
    decoder_loop_.reset();
    // The library goes last, once nothing of it runs.
    decoder_.reset();
}

}  // namespace quivan
