// The Wi-Fi feature channel: runs one feature on the feature connection of a Wi-Fi phone.
// Its starter thread accepts the phone's connection and starts the feature; its receiver
// thread receives the back channel into its own queue (each receive one packet); its command
// thread hands each packet to the feature command handler. Any of them that finds the
// feature ended sets the quit event; the owner then stops the link and releases the channel.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "base/manual_reset_event.h"
#include "host/connection/network.h"
#include "host/connection/packet_queue.h"
#include "host/features/channel/feature_command_handler.h"
#include "host/features/channel/feature_settings.h"
#include "host/features/channel/feature_workers.h"

namespace quivan {

class WifiFeatureChannel {
public:
    WifiFeatureChannel(const FeatureSettings& settings, CNetwork& link, ManualResetEvent& quit,
                       FeatureCommandHandler& handler, const FeatureWorkerRegistry& workers);
    ~WifiFeatureChannel();
    WifiFeatureChannel(const WifiFeatureChannel&) = delete;
    WifiFeatureChannel& operator=(const WifiFeatureChannel&) = delete;

    // Starts the command thread and the starter thread.
    void Start();
    // Ends and joins every thread of the channel and its feature. The link must have been
    // stopped first, so that a pending accept, receive or send returns.
    void Release();

    const FeatureSettings& Settings() const { return settings_; }

private:
    void RunStarter();
    void StartFeature();
    void StartReceiver();
    void RunReceiver();
    void RunCommands();
    bool StartWorker(FeatureKind kind);

    const FeatureSettings settings_;
    CNetwork& link_;
    ManualResetEvent& quit_;
    FeatureCommandHandler& handler_;
    const FeatureWorkerRegistry& workers_;

    PacketQueue back_channel_{8, 1024};
    ManualResetEvent packet_available_;
    std::atomic<bool> command_stop_{false};
    ManualResetEvent stop_;
    std::thread starter_;
    std::thread receiver_;
    std::thread command_;
    std::unique_ptr<FeatureWorker> worker_;
    bool released_ = false;
};

}  // namespace quivan
