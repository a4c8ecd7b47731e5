#include "host/features/channel/main_link_feature_channel.h"

#include "base/log.h"

namespace quivan {

MainLinkFeatureChannel::MainLinkFeatureChannel(const FeatureSettings& settings, CNetwork& link,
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
    CommandPacket packet;
    // Packets that arrived before the flag was set are served first.
    while (serve && !stop_.load() && ServeWaitingPackets(packet)) {
        if (stop_.load())
            break;
        feature_event_.Wait();
    }
    active_.store(false);
    // The feature ends on the thread that made it.
    feature_.reset();
    quit_.Set();
}

bool MainLinkFeatureChannel::ServeWaitingPackets(CommandPacket& packet) {
    while (!stop_.load()) {
        auto record = queue_.TakeNext(packet.bytes.data());
        if (!record || record->length < 1) {
            feature_event_.Reset();
            record = queue_.TakeNext(packet.bytes.data());
            if (!record || record->length < 1)
                return true;
        }
        if (record->sender != 0) {
            // A datagram of a Wi-Fi phone is not a command of this link's phone.
            Log("feature: a datagram from %s dropped while the main-link feature runs",
                FormatIpv4(record->sender).c_str());
            continue;
        }
        packet.length = record->length;
        packet.sender = 0;
        const HandlerResult result =
            feature_ ? feature_->Handle(packet, link_) : handler_.Handle(packet, link_);
        if (result == HandlerResult::kEnd)
            return false;
    }
    return true;
}

}  // namespace quivan
