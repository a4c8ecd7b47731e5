// The feature's own threads on a channel (screen stream, video receive, presentation): each
// feature registers a factory under its kind, and a channel whose feature has none serves
// only the back channel. A feature that runs over the main link too (presentation) registers
// a second factory for main-link channels.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "base/manual_reset_event.h"
#include "host/connection/phone_link.h"
#include "host/features/channel/feature_command_handler.h"
#include "host/features/channel/feature_settings.h"
#include "protocol/command_packet.h"

namespace quivan {

enum class FeatureKind { kScreen, kVideo, kPresentation };
constexpr int kFeatureKindCount = 3;

// Started once the phone's connection is accepted; owns the feature's threads.
class FeatureWorker {
public:
    // Must not return while one of its threads runs.
    virtual ~FeatureWorker() = default;
    // The channel is being released: the link has been shut down and the stop event is set.
    // Ends every thread of the feature and joins them.
    virtual void Stop() = 0;
};

struct FeatureWorkerContext {
    PhoneLink& link;  // the feature connection
    const FeatureSettings& settings;
    ManualResetEvent& quit;  // set when the feature ends by itself (peer gone, failure)
    ManualResetEvent& stop;  // set when the channel is released
};

using FeatureWorkerFactory =
    std::function<std::unique_ptr<FeatureWorker>(const FeatureWorkerContext& context)>;

// A feature served by a main-link channel in place of the back channel: made on the channel's
// thread once it takes the command queue over, handed each packet of the queue, and destroyed
// on that thread when the channel ends.
class MainLinkFeature {
public:
    virtual ~MainLinkFeature() = default;
    // kEnd when the channel must end.
    virtual HandlerResult Handle(const CommandPacket& packet, PhoneLink& link) = 0;
};

struct MainLinkFeatureContext {
    PhoneLink& link;  // the main link
    const FeatureSettings& settings;
};

// Null when the feature cannot run (logged); the channel then ends at once.
using MainLinkFeatureFactory =
    std::function<std::unique_ptr<MainLinkFeature>(const MainLinkFeatureContext& context)>;

class FeatureWorkerRegistry {
public:
    // Install factories before the first channel starts.
    void Register(FeatureKind kind, FeatureWorkerFactory factory) {
        factories_[static_cast<size_t>(kind)] = std::move(factory);
    }
    // Null when the feature has no workers in this build.
    const FeatureWorkerFactory* Find(FeatureKind kind) const {
        const auto& factory = factories_[static_cast<size_t>(kind)];
        return factory ? &factory : nullptr;
    }
    void RegisterMainLink(FeatureKind kind, MainLinkFeatureFactory factory) {
        main_link_factories_[static_cast<size_t>(kind)] = std::move(factory);
    }
    // Null when the feature does not run over the main link in this build.
    const MainLinkFeatureFactory* FindMainLink(FeatureKind kind) const {
        const auto& factory = main_link_factories_[static_cast<size_t>(kind)];
        return factory ? &factory : nullptr;
    }

private:
    std::array<FeatureWorkerFactory, kFeatureKindCount> factories_;
    std::array<MainLinkFeatureFactory, kFeatureKindCount> main_link_factories_;
};

}  // namespace quivan
