// The host's screen stream: the worker factory for the screen feature (the tile-difference
// stream for codec 0, H.264 otherwise) and the feature channels' input, whose touch goes to
// the touch injection library while a stream holds it (only where the system injects touch)
// and to the host's touch-to-mouse path otherwise.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>

#include "host/features/channel/feature_input_sink.h"
#include "host/features/channel/feature_workers.h"
#include "host/features/screen/screen_stream_environment.h"
#include "host/features/screen/touch_injection_route.h"
#include "platform/screen.h"

namespace quivan {

class ScreenStreamService {
public:
    // library_directory: where framecodec and touchinject stand (the host's own folder).
    // touch_injection: the host-wide "touch injection is supported" flag. input: the host's
    // input for the feature channels.
    ScreenStreamService(ScreenPort& screen, std::filesystem::path library_directory,
                        const std::atomic<bool>& touch_injection, FeatureInputSink& input);
    ScreenStreamService(const ScreenStreamService&) = delete;
    ScreenStreamService& operator=(const ScreenStreamService&) = delete;

    // The input to give the feature channels.
    FeatureInputSink& Input() { return route_; }
    TouchInjectionRoute& Route() { return route_; }

    // Installs the screen feature's factory. The service must outlive every channel.
    void Register(FeatureWorkerRegistry& workers);

    // The running stream for a channel whose phone has connected; null when it could not
    // start (the quit event is then set).
    std::unique_ptr<FeatureWorker> StartStream(const FeatureWorkerContext& context);

private:
    TouchInjectionRoute route_;
    ScreenStreamEnvironment environment_;
};

}  // namespace quivan
