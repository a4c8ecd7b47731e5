// The host's video from the phone: the worker of video channels (FeatureKind::kVideo) and
// the main link's video control command (22), which turns the running renderer's picture and
// is answered 0x7F on the datagram link only while a renderer runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "host/dispatch/command_dispatcher.h"
#include "host/dispatch/reply_links.h"
#include "host/features/channel/feature_workers.h"
#include "host/features/video/video_active_renderer.h"
#include "host/features/video/video_picture_decoder.h"
#include "host/features/video/video_renderer_bridge.h"
#include "platform/process.h"
#include "platform/shared_objects.h"

namespace quivan {

struct VideoFeatureParts {
    SharedObjectsPort& shared_objects;
    ProcessPort& processes;
    ReplyLinks& replies;
    // Where the renderer program and the framecodec library stand: the host program's own
    // folder.
    std::filesystem::path program_directory;
    // The host's port base: it names the shared objects of its renderer.
    uint16_t port_base = kDefaultVideoBridgePortBase;
    std::chrono::milliseconds renderer_exit_wait = kRendererExitWait;
    // Makes each channel's decoder; empty: framecodec from the program directory.
    VideoDecoderMaker make_decoder = nullptr;
};

class VideoFeature {
public:
    explicit VideoFeature(const VideoFeatureParts& parts);

    // Registers the video worker and the handler of command 22. Before the dispatcher starts.
    void Install(FeatureWorkerRegistry& workers, CommandDispatcher& dispatcher);

    // The worker of one video channel, running. A channel without a codec, or whose decoder or
    // renderer cannot be had (logged), gets one that only waits for the phone to leave.
    std::unique_ptr<FeatureWorker> StartWorker(const FeatureWorkerContext& context);
    // 22: byte 1 is the control value.
    void HandleVideoControl(const CommandPacket& packet);

private:
    SharedObjectsPort& shared_objects_;
    ProcessPort& processes_;
    ReplyLinks& replies_;
    VideoRendererSettings renderer_;
    VideoDecoderMaker make_decoder_;
    ActiveVideoRenderer active_;
};

}  // namespace quivan
