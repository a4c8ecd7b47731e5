// The main-link feature channel: runs the back channel of a feature over the phone's main
// stream link. Its thread takes the packets of the command queue in place of the dispatcher
// while its active flag is set, and ends on the close command, a failed send, or Release
// (the link dropped or the host stops). A feature with a main-link factory (presentation) is
// made on that thread and serves the packets instead of the back channel.
#pragma once

#include <atomic>
#include <thread>

#include "base/manual_reset_event.h"
#include "host/connection/packet_queue.h"
#include "host/connection/phone_link.h"
#include "host/features/channel/feature_command_handler.h"
#include "host/features/channel/feature_settings.h"
#include "host/features/channel/feature_workers.h"

namespace quivan {

class MainLinkFeatureChannel {
public:
    // feature_event: the event the main link's receive loop sets for this channel. feature:
    // the factory of the feature that serves the packets, or null for the back channel.
    MainLinkFeatureChannel(const FeatureSettings& settings, PhoneLink& link,
                           PacketQueue& command_queue, ManualResetEvent& feature_event,
                           ManualResetEvent& quit, FeatureCommandHandler& handler,
                           const MainLinkFeatureFactory* feature = nullptr);
    ~MainLinkFeatureChannel();
    MainLinkFeatureChannel(const MainLinkFeatureChannel&) = delete;
    MainLinkFeatureChannel& operator=(const MainLinkFeatureChannel&) = delete;

    void Start();
    bool IsActive() const { return active_.load(); }
    // Ends the thread (if it still runs) and joins it.
    void Release();

    const FeatureSettings& Settings() const { return settings_; }

private:
    void Run();
    // Serves one packet of the queue; false when the channel must end.
    bool Serve(const CommandPacket& packet);

    const FeatureSettings settings_;
    PhoneLink& link_;
    PacketQueue& queue_;
    ManualResetEvent& feature_event_;
    ManualResetEvent& quit_;
    FeatureCommandHandler& handler_;
    const MainLinkFeatureFactory* feature_factory_;
    std::unique_ptr<MainLinkFeature> feature_;  // only on the channel's thread
    std::atomic<bool> active_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace quivan
