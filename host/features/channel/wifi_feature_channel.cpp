#include "host/features/channel/wifi_feature_channel.h"

#include "base/log.h"
#include "host/connection/consume_queue.h"

namespace quivan {

namespace {
constexpr int kAccepted = 0;
constexpr int kListenerFailed = 2;
}  // namespace

WifiFeatureChannel::WifiFeatureChannel(const FeatureSettings& settings, CNetwork& link,
                                       ManualResetEvent& quit, FeatureCommandHandler& handler,
                                       const FeatureWorkerRegistry& workers)
    : settings_(settings), link_(link), quit_(quit), handler_(handler), workers_(workers) {}

WifiFeatureChannel::~WifiFeatureChannel() {
    Release();
}

void WifiFeatureChannel::Start() {
    command_ = std::thread([this] { RunCommands(); });
    starter_ = std::thread([this] { RunStarter(); });
}

void WifiFeatureChannel::Release() {
    if (released_)
        return;
    released_ = true;
    command_stop_.store(true);
    packet_available_.Set();
    if (command_.joinable())
        command_.join();
    // The starter is the only thread that starts the receiver and the worker.
    if (starter_.joinable())
        starter_.join();
    if (receiver_.joinable())
        receiver_.join();
    stop_.Set();
    if (worker_) {
        worker_->Stop();
        worker_.reset();
    }
}

void WifiFeatureChannel::RunStarter() {
    for (;;) {
        int result = link_.Accept();
        if (result == kAccepted)
            break;
        if (result == kListenerFailed) {
            quit_.Set();
            return;
        }
    }
    StartFeature();
    // While this phone is connected every further connection is refused and closed at once;
    // the loop ends when the link is stopped.
    while (link_.Accept() != kListenerFailed) {
    }
}

void WifiFeatureChannel::StartFeature() {
    if (settings_.screen) {
        StartReceiver();
        StartWorker(FeatureKind::kScreen);
    } else if (settings_.video) {
        // The video worker reads the connection itself, with or without a codec; in a build
        // without one the receiver still notices the phone leaving.
        if (!StartWorker(FeatureKind::kVideo))
            StartReceiver();
    } else if (settings_.presentation) {
        if (!StartWorker(FeatureKind::kPresentation))
            StartReceiver();
    } else {
        StartReceiver();
    }
}

bool WifiFeatureChannel::StartWorker(FeatureKind kind) {
    const FeatureWorkerFactory* factory = workers_.Find(kind);
    if (!factory) {
        Log("feature: this build has no %s workers: the channel serves the back channel only",
            FeatureName(settings_));
        return false;
    }
    worker_ = (*factory)(FeatureWorkerContext{link_, settings_, quit_, stop_});
    return worker_ != nullptr;
}

void WifiFeatureChannel::StartReceiver() {
    receiver_ = std::thread([this] { RunReceiver(); });
}

void WifiFeatureChannel::RunReceiver() {
    while (back_channel_.ReceiveInto(link_))
        packet_available_.Set();
    quit_.Set();
}

void WifiFeatureChannel::RunCommands() {
    bool ended = false;
    ConsumeQueue(back_channel_, packet_available_, command_stop_,
                 [this, &ended](const CommandPacket& packet) {
                     ended = handler_.Handle(packet, link_) == HandlerResult::kEnd;
                     return !ended;
                 });
    if (ended) {
        quit_.Set();
        packet_available_.Reset();
    }
}

}  // namespace quivan
