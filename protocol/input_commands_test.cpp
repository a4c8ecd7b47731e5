/*
 * Pins the byte layouts of the input commands against literal bytes, and parses the pointer
 * commands back. Spelling the bytes out matters because a round trip alone would still pass if
 * both directions moved a field together. The payload and system command cases also cut packets
 * short.
 */
#include "protocol/input_commands.h"

#include <gtest/gtest.h>

#include "protocol/command_codes.h"
#include "protocol/wire_test_support.h"

namespace quivan {
namespace {

TEST(InputPayload, IsTheBytesAfterTheCodeZeroWhereThePacketEnded) {
    const uint8_t mouse[] = {kCmdMouseReport, 0x01, 0x7F, 0x80, 0x05, 0xEE};
    // Five payload bytes arrived but four were asked for, so 0xEE must not be copied and payload
    // byte 4 stays zero.
    auto payload = InputPayload(mouse, sizeof mouse, kMouseReportSize);
    EXPECT_EQ(std::vector<uint8_t>(payload.begin(), payload.begin() + 5),
              (std::vector<uint8_t>{0x01, 0x7F, 0x80, 0x05,  // the report
                                    0}));                    // nothing past its size
    // Length 3 covers the code and two payload bytes; 0x80 and 0x05 are in the array but count as
    // not arrived.
    payload = InputPayload(mouse, 3, kMouseReportSize);
    EXPECT_EQ(std::vector<uint8_t>(payload.begin(), payload.begin() + 4),
              (std::vector<uint8_t>{0x01, 0x7F, 0, 0}));
    payload = InputPayload(nullptr, 0, kGamepadReportSize);
    EXPECT_EQ(std::vector<uint8_t>(payload.begin(), payload.end()), Zeros(13));
}

TEST(InputCommand, IsTheCodeThenThePayload) {
    const uint8_t report[] = {0x02, 0, 0x04, 0, 0, 0, 0, 0};
    EXPECT_EQ(SerializeInputCommand(kCmdKeyboardReport, report),
              Spell({
                  {3},                             // command: keyboard report
                  {0x02, 0, 0x04, 0, 0, 0, 0, 0},  // the report
              }));
}

TEST(PointerCommand, MouseActionFieldByField) {
    PointerCommand command;
    command.kind = kPointerMouse;
    command.action = kPointerActionRight;
    // x has two different bytes, so a swapped byte order would show; y is the top of the range.
    command.x = 0x1234;
    command.y = 0xFFFF;
    const auto payload = SerializePointerCommand(command);
    EXPECT_EQ(std::vector<uint8_t>(payload.begin(), payload.end()),
              (std::vector<uint8_t>{1,              // kind: a mouse action
                                    3,              // action: right button
                                    0x12, 0x34,     // x, big-endian
                                    0xFF, 0xFF}));  // y
    const PointerCommand parsed = ParsePointerCommand(payload);
    EXPECT_EQ(parsed.kind, kPointerMouse);
    EXPECT_EQ(parsed.action, kPointerActionRight);
    EXPECT_EQ(parsed.x, 0x1234);
    EXPECT_EQ(parsed.y, 0xFFFF);
}

TEST(PointerCommand, WindowMoveFieldByField) {
    PointerCommand command;
    command.kind = kPointerMoveWindow;
    command.window_dx = 5;
    // A negative step shows that the sign survives: -3 is stored as 0x100 - 3 = 0xFD and read back
    // through int8_t.
    command.window_dy = -3;
    const auto payload = SerializePointerCommand(command);
    EXPECT_EQ(std::vector<uint8_t>(payload.begin(), payload.end()),
              (std::vector<uint8_t>{0,     // kind: move the window
                                    5,     // dx
                                    0xFD,  // dy: -3
                                    0, 0, 0}));
    const PointerCommand parsed = ParsePointerCommand(payload);
    EXPECT_EQ(parsed.kind, kPointerMoveWindow);
    EXPECT_EQ(parsed.window_dx, 5);
    EXPECT_EQ(parsed.window_dy, -3);
}

TEST(SystemCommand, IsByteOne) {
    const uint8_t packet[] = {kCmdSystemCommand, kSystemOpenCalculator};
    EXPECT_EQ(ParseSystemCommand(packet, 2), std::optional<uint8_t>(7));
    // With length 1 only the code arrived, so no number is returned although the array holds one.
    EXPECT_FALSE(ParseSystemCommand(packet, 1).has_value());
    // The numbers travel in the packet, so these literals catch a renumbered enum.
    EXPECT_EQ(kSystemOpenFileManager, 1);
    EXPECT_EQ(kSystemShutDown, 6);
}

}  // namespace
}  // namespace quivan
