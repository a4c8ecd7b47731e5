/*
 * Takes the payload out of a received command and hands it on by kind. The four report commands go
 * through Forward to the report router, which gets the type along with exactly the size that type
 * needs; pointer and touch commands go straight to the input emulation.
 */
#include "host/dispatch/input_commands.h"

#include <algorithm>
#include <array>

#include "protocol/touch.h"

namespace quivan {

InputCommands::InputCommands(InputEmulation& emulation, ReportRouter& output)
    : emulation_(emulation), output_(output) {}

void InputCommands::Forward(int type, size_t size, const uint8_t* packet, int length) {
    // InputPayload gets the received length as well as the wanted size, so a short packet still
    // yields size bytes, the missing ones zero. The span below views this local and is valid only
    // during the call.
    const auto payload = InputPayload(packet, length, size);
    output_.ForwardReport(type, std::span<const uint8_t>(payload.data(), size));
}

void InputCommands::HandleMouseReport(const uint8_t* packet, int length) {
    Forward(kReportTypeMouse, kMouseReportSize, packet, length);
}

void InputCommands::HandleKeyboardReport(const uint8_t* packet, int length) {
    Forward(kReportTypeKeyboard, kKeyboardReportSize, packet, length);
}

void InputCommands::HandleGamepadReport(const uint8_t* packet, int length) {
    Forward(kReportTypeGamepad, kGamepadReportSize, packet, length);
}

void InputCommands::HandleMediaKeys(const uint8_t* packet, int length) {
    Forward(kReportTypeMedia, kMediaReportSize, packet, length);
}

void InputCommands::HandlePointerCommand(const uint8_t* packet, int length) {
    const auto payload = InputPayload(packet, length, kPointerCommandSize);
    emulation_.PointerCommand(
        std::span<const uint8_t, kPointerCommandSize>(payload.data(), kPointerCommandSize));
}

void InputCommands::HandleTouchAsMouse(const uint8_t* packet, int length) {
    const TouchContacts contacts = UsableTouchContacts(packet, length);
    // Without a whole record there is nothing to read, so this test comes before records is used.
    // A command with a count of 1 whose only record lacks its last byte ends here.
    if (contacts.count < 1)
        return;
    // Only the first contact is passed on, since there is just one mouse pointer to move.
    emulation_.TouchToMouse(
        std::span<const uint8_t, kContactRecordSize>(contacts.records, kContactRecordSize));
}

}  // namespace quivan
