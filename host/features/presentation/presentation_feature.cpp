/*
 * Runs the phone's presentation commands against a slide library that is loaded anew for each
 * session. Install registers two ways in: StartWorker gives a Wi-Fi channel its own thread, which
 * receives commands itself, and StartMainLink gives a main-link channel an object that is handed
 * queued packets. Both load through LoadAndInit and pass the bytes to PresentationCommands. They
 * differ in what ends them and in how they let go of the library: Dispos for Wi-Fi, ReleasePPT for
 * the main link.
 */
#include "host/features/presentation/presentation_feature.h"

#include <array>
#include <string>
#include <thread>
#include <utility>

#include "base/log.h"
#include "base/shared_library.h"

namespace quivan {

namespace {

// One receive of the feature connection is one command.
constexpr int kCommandCapacity = 256;

std::unique_ptr<SlideAutomation> LoadAndInit(const SlideAutomationLoader& load) {
    std::string why;
    std::unique_ptr<SlideAutomation> slides = load(&why);
    if (!slides) {
        Log("presentation: the slidelink library cannot be loaded (%s); the presentation ends",
            why.c_str());
        return nullptr;
    }
    slides->InitPPT();
    return slides;
}

class PresentationWorker final : public FeatureWorker {
public:
    PresentationWorker(const FeatureWorkerContext& context, const PresentationInput& input,
                       const SlideAutomationLoader& load)
        : link_(context.link),
          quit_(context.quit),
          width_(context.settings.width),
          input_(input),
          load_(load) {
        // Started in the body, once the members that Run reads are set.
        thread_ = std::thread([this] { Run(); });
    }
    ~PresentationWorker() override { Stop(); }

    // The link has been shut down, so the pending receive returns.
    void Stop() override {
        // A second Stop, such as the destructor's after an explicit one, finds nothing to join. A
        // thread still joinable at destruction would terminate the process.
        if (thread_.joinable())
            thread_.join();
    }

private:
    void Run() {
        std::unique_ptr<SlideAutomation> slides = LoadAndInit(load_);
        if (!slides) {
            quit_.Set();
            return;
        }
        {
            // The inner scope destroys commands, which works on *slides, before Dispos runs and
            // the library is freed.
            PresentationCommands commands(*slides, input_, width_);
            std::array<uint8_t, kCommandCapacity> command{};
            for (;;) {
                // Keeps the tail of a longer earlier command from standing behind a shorter one.
                command.fill(0);
                int received = 0;
                Ipv4 sender = 0;
                if (link_.Receive(command.data(), kCommandCapacity, &received, &sender) != 0 ||
                    received <= 0) {
                    break;
                }
                // Its "end" does not end this variant; the phone leaving does.
                commands.Handle(command.data(), received, link_);
                if (commands.OfficeGone())
                    break;
            }
        }
        // Set before Dispos, so the channel learns of the end without waiting for the folder's
        // removal. Stop still waits for both, since it joins the thread.
        quit_.Set();
        if (int result = slides->Dispos(); result != 0)
            Log("presentation: removing the picture folder failed (%d)", result);
    }

    PhoneLink& link_;
    ManualResetEvent& quit_;
    const int width_;
    // Held by reference, like the loader below: the PresentationFeature that owns them must
    // outlive the worker.
    const PresentationInput& input_;
    const SlideAutomationLoader& load_;
    std::thread thread_;
};

class MainLinkPresentation final : public MainLinkFeature {
public:
    MainLinkPresentation(std::unique_ptr<SlideAutomation> slides, const PresentationInput& input,
                         int width)
        : slides_(std::move(slides)), commands_(*slides_, input, width) {}
    // The pictures stay for a later session; the office connection and its threads end here,
    // before the library is freed.
    ~MainLinkPresentation() override { slides_->ReleasePPT(); }

    // The result goes back unchanged, so here kEnd does end the channel.
    HandlerResult Handle(const CommandPacket& packet, PhoneLink& link) override {
        return commands_.Handle(packet.bytes.data(), packet.length, link);
    }

private:
    // Must stay declared before commands_, which is built from *slides_ and has to be destroyed
    // first.
    std::unique_ptr<SlideAutomation> slides_;
    PresentationCommands commands_;
};

}  // namespace

PresentationFeature::PresentationFeature(PresentationFeatureParts parts)
    : input_(std::move(parts.input)), load_(std::move(parts.load)) {
    if (!load_) {
        // The path is worked out once, here; the library itself is loaded at each call.
        load_ = [library = SharedLibrary::PathIn(parts.program_directory, "slidelink")](
                    std::string* why) { return LoadSlidelink(library, why); };
    }
}

void PresentationFeature::Install(FeatureWorkerRegistry& workers) {
    // Both callbacks capture this, so the feature must outlive their use by the registry.
    workers.Register(FeatureKind::kPresentation,
                     [this](const FeatureWorkerContext& context) { return StartWorker(context); });
    workers.RegisterMainLink(
        FeatureKind::kPresentation,
        [this](const MainLinkFeatureContext& context) { return StartMainLink(context); });
}

std::unique_ptr<FeatureWorker> PresentationFeature::StartWorker(
    const FeatureWorkerContext& context) {
    return std::make_unique<PresentationWorker>(context, input_, load_);
}

std::unique_ptr<MainLinkFeature> PresentationFeature::StartMainLink(
    const MainLinkFeatureContext& context) {
    std::unique_ptr<SlideAutomation> slides = LoadAndInit(load_);
    if (!slides)
        return nullptr;
    return std::make_unique<MainLinkPresentation>(std::move(slides), input_,
                                                  context.settings.width);
}

}  // namespace quivan
