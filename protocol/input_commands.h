// The main link's input commands, each a payload from byte 1 (bytes past the packet's end
// read as zero):
//   2 mouse report (4 bytes), 3 keyboard report (8), 5 gamepad report (13), 13 media keys (2):
//     reports as the virtual HID device takes them
//   6 pointer command (6 bytes, below)
//   15 system command: byte 1 the command number
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quivan {

inline constexpr size_t kMouseReportSize = 4;
inline constexpr size_t kKeyboardReportSize = 8;
inline constexpr size_t kGamepadReportSize = 13;
inline constexpr size_t kMediaReportSize = 2;
inline constexpr size_t kPointerCommandSize = 6;
inline constexpr size_t kLongestInputPayload = kGamepadReportSize;

// The first `size` payload bytes of an input command (packet: the whole command, byte 0 its
// code; length: the bytes that arrived), zero where the packet ended early.
std::array<uint8_t, kLongestInputPayload> InputPayload(const uint8_t* packet, int length,
                                                       size_t size);
// An input command: the code, then the payload.
std::vector<uint8_t> SerializeInputCommand(uint8_t code, std::span<const uint8_t> payload);

// The pointer command's payload:
//   kind 0  move the foreground window: byte 1 dx, byte 2 dy (signed)
//   kind 1  a mouse action at an absolute place: byte 1 the action, bytes 2-3 x and 4-5 y
//           (big-endian, 0 to 65535 across the screen)
enum PointerCommandKind : uint8_t {
    kPointerMoveWindow = 0,
    kPointerMouse = 1,
};
enum PointerAction : uint8_t {
    kPointerActionMove = 0,
    kPointerActionLeft = 1,
    kPointerActionMiddle = 2,
    kPointerActionRight = 3,
};
struct PointerCommand {
    uint8_t kind = kPointerMoveWindow;
    int8_t window_dx = 0;  // kind 0
    int8_t window_dy = 0;
    uint8_t action = kPointerActionMove;  // kind 1
    uint16_t x = 0;
    uint16_t y = 0;
};
PointerCommand ParsePointerCommand(std::span<const uint8_t, kPointerCommandSize> payload);
std::array<uint8_t, kPointerCommandSize> SerializePointerCommand(const PointerCommand& command);

// The system command numbers.
enum SystemCommandNumber : uint8_t {
    kSystemOpenFileManager = 1,
    kSystemOpenMediaPlayer = 2,
    kSystemOpenSpreadsheet = 3,
    kSystemRestart = 4,
    kSystemPowerOff = 5,
    kSystemShutDown = 6,
    kSystemOpenCalculator = 7,
};
// The number of a system command, or nothing when the packet ends before it.
std::optional<uint8_t> ParseSystemCommand(const uint8_t* packet, int length);

}  // namespace quivan
