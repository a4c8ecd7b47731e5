#include "host/features/channel/main_link_feature_channel.h"

#include "base/log.h"
#include "host/connection/consume_queue.h"

namespace quivan {

MainLinkFeatureChannel::MainLinkFeatureChannel(const FeatureSettings& settings, PhoneLink& link,
                                               PacketQueue& command_queue,
                                               ManualResetEvent& feature_event,
                                               ManualResetEvent& quit,
                                               FeatureCommandHandler& handler,
                                               const MainLinkFeatureFactory* feature)
    : settings_(settings),
      link_(link),
      queue_(command_queue),
      feature_event_(feature_event),
      quit_(quit),
      handler_(handler),
      feature_factory_(feature) {}

MainLinkFeatureChannel::~MainLinkFeatureChannel() {
    Release();
}

void MainLinkFeatureChannel::Start() {
    // Active before the phone hears 0x04: its next packets are this channel's.
    active_.store(true);
    thread_ = std::thread([this] { Run(); });
}

void MainLinkFeatureChannel::Release() {
    stop_.store(true);
    // The event is this channel's alone while it exists; setting it wakes the thread.
    feature_event_.Set();
    if (thread_.joinable())
        thread_.join();
}

void MainLinkFeatureChannel::Run() {
    bool serve = true;
    if (feature_factory_) {
        feature_ = (*feature_factory_)(MainLinkFeatureContext{link_, settings_});
        serve = feature_ != nullptr;
    }
    // Packets that arrived before the flag was set are served first.
    if (serve)
        ConsumeQueue(queue_, feature_event_, stop_,
                     [this](const CommandPacket& packet) { return Serve(packet); });
    active_.store(false);
    // The feature ends on the thread that made it.
    feature_.reset();
    quit_.Set();
}

bool MainLinkFeatureChannel::Serve(const CommandPacket& packet) {
    if (packet.sender != 0) {
        // A datagram of a Wi-Fi phone is not a command of this link's phone.
        Log("feature: a datagram from %s dropped while the main-link feature runs",
            FormatIpv4(packet.sender).c_str());
        return true;
    }
    const HandlerResult result =
        feature_ ? feature_->Handle(packet, link_) : handler_.Handle(packet, link_);
    return result != HandlerResult::kEnd;
}

}  // namespace quivan
