/*
 * Turns a video channel's start into a running worker and passes control commands to whichever
 * renderer is active. StartWorker gives a VideoReceiveWorker once its Start succeeds, and
 * otherwise a VideoIdleWorker, so the caller gets a worker either way. The two paths meet in
 * active_: the receive worker enters its renderer there, and HandleVideoControl sends through it
 * and replies only when the send is accepted.
 */
#include "host/features/video/video_feature.h"

#include "base/log.h"
#include "base/shared_library.h"
#include "host/features/video/video_framecodec_decoder.h"
#include "host/features/video/video_idle_worker.h"
#include "host/features/video/video_receive_worker.h"
#include "protocol/reply_bytes.h"
#include "protocol/video_chunk.h"

namespace quivan {

VideoFeature::VideoFeature(const VideoFeatureParts& parts)
    : shared_objects_(parts.shared_objects),
      processes_(parts.processes),
      replies_(parts.replies),
      renderer_(RendererSettingsFor(parts.program_directory, parts.port_base)),
      make_decoder_(parts.make_decoder) {
    renderer_.exit_wait = parts.renderer_exit_wait;
    if (!make_decoder_) {
        // The path is worked out here and captured by value, because the maker runs later, at a
        // channel's start, when parts may be gone.
        make_decoder_ = [library = SharedLibrary::PathIn(parts.program_directory, "framecodec")](
                            std::string* why) -> std::unique_ptr<VideoPictureDecoder> {
            return FramecodecVideoDecoder::Load(library, why);
        };
    }
}

void VideoFeature::Install(FeatureWorkerRegistry& workers, CommandDispatcher& dispatcher) {
    // Both handlers capture this, so the feature must outlive their use.
    workers.Register(FeatureKind::kVideo,
                     [this](const FeatureWorkerContext& context) { return StartWorker(context); });
    dispatcher.SetHandler(kCmdVideoControl,
                          [this](const CommandPacket& packet) { HandleVideoControl(packet); });
}

std::unique_ptr<FeatureWorker> VideoFeature::StartWorker(const FeatureWorkerContext& context) {
    if (context.settings.codec == 0) {
        Log("video: the phone asked for no codec: nothing is shown until it leaves");
        return std::make_unique<VideoIdleWorker>(context);
    }
    auto worker = std::make_unique<VideoReceiveWorker>(
        context, VideoWorkerParts{shared_objects_, processes_, renderer_, make_decoder_, active_});
    std::string why;
    if (!worker->Start(&why)) {
        Log("video: cannot show the phone's video: %s", why.c_str());
        // A failed Start has made no threads, so the idle worker is the link's only reader.
        return std::make_unique<VideoIdleWorker>(context);
    }
    return worker;
}

void VideoFeature::HandleVideoControl(const CommandPacket& packet) {
    const uint8_t value = ParseVideoControl(packet);
    if (!active_.SendControl(value)) {
        Log("video: control %u dropped: no renderer runs", value);
        return;
    }
    replies_.ReplyOnDatagram(packet.sender, &kReplyVideoControl, 1);
}

}  // namespace quivan
