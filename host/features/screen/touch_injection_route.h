// The feature channels' input with touch routed to the touch injection library while a screen
// stream holds it: text, keys and pasting go straight to the host's input, and touch too
// whenever no injection is attached (the touch-to-mouse path).
#pragma once

#include <functional>
#include <mutex>

#include "host/features/channel/feature_input_sink.h"

namespace quivan {

class TouchInjectionRoute : public FeatureInputSink {
public:
    // Injects `count` contact records as one frame; its result is not reported.
    using Injection = std::function<bool(int count, const uint8_t* records)>;

    explicit TouchInjectionRoute(FeatureInputSink& input) : input_(input) {}

    void TypeCharacter(uint8_t character) override { input_.TypeCharacter(character); }
    void KeyboardReport(const std::array<uint8_t, 8>& report) override {
        input_.KeyboardReport(report);
    }
    void PasteText(std::u16string_view text) override { input_.PasteText(text); }
    // To the attached injection, or else to the host's input.
    void Touch(const uint8_t* records, int count) override;

    // From now on touch goes to `injection`.
    void Attach(Injection injection);
    // Touch goes to the host's input again. Once this returns the injection is not running
    // and will not be called: its library may be freed.
    void Detach();
    bool IsAttached() const;

private:
    FeatureInputSink& input_;
    mutable std::mutex lock_;
    Injection injection_;
};

}  // namespace quivan
