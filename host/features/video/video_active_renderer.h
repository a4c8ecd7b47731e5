// The host-wide handle on the renderer of the running video channel, through which the main
// link's video control command (22) reaches it. The channel's worker names its bridge once the
// renderer runs and takes it back before it shuts the renderer down, so a control command
// never writes into objects that are being removed.
#pragma once

#include <cstdint>
#include <mutex>

#include "host/features/video/video_renderer_bridge.h"

namespace quivan {

class ActiveVideoRenderer {
public:
    void Set(VideoRendererBridge* bridge) {
        std::lock_guard lock(lock_);
        bridge_ = bridge;
    }
    // Forgets the bridge when it is the one named.
    void Clear(VideoRendererBridge* bridge) {
        std::lock_guard lock(lock_);
        if (bridge_ == bridge)
            bridge_ = nullptr;
    }
    // Writes the control command; false when no renderer runs or it is ending.
    bool SendControl(uint8_t value) {
        std::lock_guard lock(lock_);
        return bridge_ && bridge_->SendControl(value);
    }

private:
    std::mutex lock_;
    VideoRendererBridge* bridge_ = nullptr;
};

}  // namespace quivan
