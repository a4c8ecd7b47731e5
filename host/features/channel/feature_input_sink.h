// What the back channel's text, key and touch commands ask of the host's input emulation.
// The host wires it to the real input code; tests record what was asked.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "protocol/touch.h"

namespace quivan {

class FeatureInputSink {
public:
    virtual ~FeatureInputSink() = default;
    // One character typed as the keyboard would type it (printable ASCII only).
    virtual void TypeCharacter(uint8_t character) = 0;
    // An 8-byte keyboard report, as the main link's keyboard command carries it.
    virtual void KeyboardReport(const std::array<uint8_t, 8>& report) = 0;
    // count (1 to 20) contact records of 16 bytes, big-endian as on the wire.
    virtual void Touch(const uint8_t* records, int count) = 0;
    // Text put on the clipboard and pasted.
    virtual void PasteText(std::u16string_view text) = 0;
};

// A sink for a host whose input emulation is not wired: each request is a log line (pasted
// text shows only its length).
class LoggingInputSink : public FeatureInputSink {
public:
    void TypeCharacter(uint8_t character) override;
    void KeyboardReport(const std::array<uint8_t, 8>& report) override;
    void Touch(const uint8_t* records, int count) override;
    void PasteText(std::u16string_view text) override;
};

}  // namespace quivan
