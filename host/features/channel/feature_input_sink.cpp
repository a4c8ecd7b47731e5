/*
 * Writes one log line for each input request and does nothing more; it keeps no state, so the
 * calls may come in any order.
 */
#include "host/features/channel/feature_input_sink.h"

#include "base/log.h"

namespace quivan {

void LoggingInputSink::TypeCharacter(uint8_t character) {
    Log("input not wired: character 0x%02X dropped", character);
}

void LoggingInputSink::KeyboardReport(const std::array<uint8_t, 8>& report) {
    Log("input not wired: keyboard report %02X %02X %02X %02X %02X %02X %02X %02X dropped",
        report[0], report[1], report[2], report[3], report[4], report[5], report[6], report[7]);
}

void LoggingInputSink::Touch(const uint8_t*, int count) {
    Log("input not wired: touch with %d contacts dropped", count);
}

void LoggingInputSink::PasteText(std::u16string_view text) {
    // The size is in UTF-16 units, so a character stored as a surrogate pair counts as two.
    Log("input not wired: paste of %zu characters dropped", text.size());
}

}  // namespace quivan
