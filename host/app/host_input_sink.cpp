/*
 * Forwards feature input to the emulation, the report router or the paste action.
 */
#include "host/app/host_input_sink.h"

#include "base/log.h"

namespace quivan {

void HostInputSink::TypeCharacter(uint8_t character) {
    emulation_.TypeCharacter(character);
}

void HostInputSink::KeyboardReport(const std::array<uint8_t, 8>& report) {
    output_.ForwardReport(kReportTypeKeyboard, report);
}

// Only the first contact is used, as a mouse has one pointer; the count check guarantees that one
// whole record is there to read.
void HostInputSink::Touch(const uint8_t* records, int count) {
    if (count < 1)
        return;
    emulation_.TouchToMouse(
        std::span<const uint8_t, kContactRecordSize>(records, kContactRecordSize));
}

void HostInputSink::PasteText(std::u16string_view text) {
    if (paste_) {
        paste_(text);
    } else {
        Log("paste of %zu characters dropped: no clipboard here", text.size());
    }
}

}  // namespace quivan
