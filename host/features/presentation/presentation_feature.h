// The host's presentation control (start command 23): the presentation thread that owns the
// presentation automation library for one session and serves the phone's presentation
// commands, in two variants.
//   Wi-Fi (the feature connection): the worker of presentation channels. Its thread loads the
//   library, receives up to 256 bytes at a time, each receive one command, until the phone
//   leaves (or the office application has gone); then it sets the quit event and calls Dispos
//   (which also deletes the picture folder) before the library is freed.
//   Main link: the feature of main-link presentation channels, made on the channel's thread;
//   each queued packet is one command, and the channel ends on command 7 or a failed send.
//   It keeps the picture folder, but ends the library's connection to the office and its
//   threads (ReleasePPT) before the library is freed.
// A library that cannot be loaded ends the channel at once, with a log line.
#pragma once

#include <filesystem>
#include <memory>

#include "host/features/channel/feature_workers.h"
#include "host/features/presentation/presentation_automation.h"
#include "host/features/presentation/presentation_commands.h"

namespace quivan {

struct PresentationFeatureParts {
    // Where slidelink stands: the host program's own folder.
    std::filesystem::path program_directory;
    // The host's input for the key and pointer commands.
    PresentationInput input;
    // Loads the library for each session; empty: slidelink from the program directory.
    SlideAutomationLoader load = nullptr;
};

class PresentationFeature {
public:
    explicit PresentationFeature(PresentationFeatureParts parts);

    // Registers the worker of Wi-Fi presentation channels and the feature of main-link ones.
    // Before the first channel starts.
    void Install(FeatureWorkerRegistry& workers);

    // The presentation thread of one Wi-Fi channel, running.
    std::unique_ptr<FeatureWorker> StartWorker(const FeatureWorkerContext& context);
    // The presentation of one main-link channel; null when the library cannot be loaded.
    std::unique_ptr<MainLinkFeature> StartMainLink(const MainLinkFeatureContext& context);

private:
    PresentationInput input_;
    SlideAutomationLoader load_;
};

}  // namespace quivan
