#include "host/dispatch/input_commands.h"

#include <algorithm>
#include <array>

namespace quivan {
namespace {

constexpr size_t kLongestPayload = kGamepadReportSize;

// Payload bytes from packet byte 1, zero where the packet ended early.
std::array<uint8_t, kLongestPayload> Payload(const uint8_t* packet, int length, size_t size) {
    std::array<uint8_t, kLongestPayload> payload{};
    if (packet != nullptr && length > 1) {
        const size_t available = std::min(static_cast<size_t>(length - 1), size);
        std::copy(packet + 1, packet + 1 + available, payload.begin());
    }
    return payload;
}

}  // namespace

InputCommands::InputCommands(InputEmulation& emulation, GamepadOutput& output)
    : emulation_(emulation), output_(output) {}

void InputCommands::Forward(int type, size_t size, const uint8_t* packet, int length) {
    const auto payload = Payload(packet, length, size);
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
    const auto payload = Payload(packet, length, kPointerCommandSize);
    emulation_.PointerCommand(
        std::span<const uint8_t, kPointerCommandSize>(payload.data(), kPointerCommandSize));
}

int InputCommands::UsableTouchContacts(const uint8_t* packet, int length) {
    if (packet == nullptr || length < 2)
        return 0;
    const int present = (length - 2) / static_cast<int>(kTouchContactSize);
    return std::min({static_cast<int>(packet[1]), kTouchCommandMaxContacts, present});
}

void InputCommands::HandleTouchAsMouse(const uint8_t* packet, int length) {
    if (UsableTouchContacts(packet, length) < 1)
        return;
    emulation_.TouchToMouse(
        std::span<const uint8_t, kTouchContactSize>(packet + 2, kTouchContactSize));
}

}  // namespace quivan
