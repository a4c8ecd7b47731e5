// Synthetic input from the phone's reports and commands: HID-style mouse, keyboard, media-key
// and gamepad reports, absolute pointer actions, the touch-to-mouse fallback and typed
// characters. State (the persisting mouse flags, the last key list, the held arrows) lives
// for the process. Every entry point takes one lock, so calls from the dispatcher and from
// feature threads never interleave their records.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>

#include "host/dispatch/gamepad_fallback.h"
#include "platform/input.h"
#include "protocol/input_commands.h"
#include "protocol/touch.h"

namespace quivan {

// Kinds of EmulateReport.
enum ReportKind : int {
    kReportKindMouse = 0,
    kReportKindKeyboard = 1,
    kReportKindMedia = 2,
    kReportKindNone = 3,
    kReportKindGamepad = 4,
};

// The size of a report kind's payload, 0 for kinds that carry none.
size_t ReportKindSize(int kind);

class InputEmulation {
public:
    using WaitFunction = std::function<void(std::chrono::milliseconds)>;

    // `wait` holds the calling thread between a key's press and release (tests record it).
    explicit InputEmulation(InputPort& port, WaitFunction wait = DefaultWait);
    InputEmulation(const InputEmulation&) = delete;
    InputEmulation& operator=(const InputEmulation&) = delete;

    // A report of the given kind; a payload whose size is not the kind's, and an unknown
    // kind, do nothing.
    void EmulateReport(std::span<const uint8_t> payload, int kind);
    // Command 6, packet bytes 1 to 6: move the foreground window, or an absolute mouse action.
    void PointerCommand(std::span<const uint8_t, kPointerCommandSize> command);
    // One touch contact record (16 bytes) as an absolute left-button mouse action.
    void TouchToMouse(std::span<const uint8_t, kContactRecordSize> contact);
    // Types one printable ASCII character (0x21 to 0x7E) on the US layout; others do nothing.
    void TypeCharacter(uint8_t character);

    static void DefaultWait(std::chrono::milliseconds duration);

private:
    void MouseReport(std::span<const uint8_t, kMouseReportSize> report);
    void KeyboardReport(std::span<const uint8_t, kKeyboardReportSize> report);
    void MediaReport(std::span<const uint8_t, kMediaReportSize> report);
    void AbsoluteMouseAction(uint8_t action, uint16_t x, uint16_t y);
    void SendScanCode(uint16_t scan_code, uint32_t flags);
    void PressKey(uint16_t scan_code);

    std::mutex mutex_;
    InputPort& port_;
    WaitFunction wait_;
    MouseInput relative_mouse_;
    MouseInput absolute_pointer_;
    std::array<uint8_t, 14> current_keys_{};
    std::array<uint8_t, 14> previous_keys_{};
    GamepadFallback gamepad_;
};

}  // namespace quivan
