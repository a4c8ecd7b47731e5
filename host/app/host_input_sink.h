// The feature connection's text, key and touch commands carried out by the host's input
// emulation: typed characters and keyboard reports as on the main link, touch as mouse input
// (this platform injects no touch), pasted text through the paste action it is given.
#pragma once

#include <functional>
#include <string>

#include "host/dispatch/input_emulation.h"
#include "host/dispatch/report_router.h"
#include "host/features/channel/feature_input_sink.h"

namespace quivan {

class HostInputSink : public FeatureInputSink {
public:
    using PasteAction = std::function<void(std::u16string_view text)>;

    HostInputSink(InputEmulation& emulation, ReportRouter& output, PasteAction paste)
        : emulation_(emulation), output_(output), paste_(std::move(paste)) {}

    void TypeCharacter(uint8_t character) override;
    void KeyboardReport(const std::array<uint8_t, 8>& report) override;
    void Touch(const uint8_t* records, int count) override;
    void PasteText(std::u16string_view text) override;

private:
    InputEmulation& emulation_;
    ReportRouter& output_;
    PasteAction paste_;
};

}  // namespace quivan
