/*
 * Sends whole command packets through InputCommands, ReportRouter and InputEmulation into a fake
 * input port, then compares the port's log with the expected events. No virtual device is set up,
 * so the reports end in the emulation. Button and key state lasts for a whole test, so the order
 * of the calls matters to the expected log.
 */
#include "host/dispatch/input_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "base/byte_order.h"
#include "host/dispatch/input_test_log.h"
#include "platform/fake/fake_hid.h"
#include "platform/fake/fake_input.h"
#include "protocol/command_packet.h"

namespace quivan {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class InputCommandsTest : public ::testing::Test {
protected:
    InputCommandsTest()
        : emulation_(input_, [this](std::chrono::milliseconds d) { input_.RecordWait(d); }),
          output_(emulation_, device_),
          commands_(emulation_, output_) {}

    // A touch command with `count` in byte 1 and `records` contact records after it.
    static std::vector<uint8_t> TouchPacket(int count, int records) {
        // A two-byte head, then 16 bytes for each contact. count is independent of records, so a
        // test can claim more contacts than it sends.
        std::vector<uint8_t> packet(2 + 16 * records, 0);
        packet[0] = kCmdTouch;
        packet[1] = static_cast<uint8_t>(count);
        for (int i = 0; i < records; ++i) {
            uint8_t* record = packet.data() + 2 + 16 * i;
            // Offset 4 holds the flags, here a value the fallback takes as a pressed left button;
            // x and y follow as big-endian float bits. A fraction of 0.5 becomes 0.5 * 65535 =
            // 32767.5, cut to the 32767 seen in the logs.
            WriteBE32(record + 4, 0x10000);
            WriteBE32(record + 8, std::bit_cast<uint32_t>(0.5f));
            WriteBE32(record + 12, std::bit_cast<uint32_t>(0.5f));
        }
        return packet;
    }
    std::vector<std::string> Take() { return TakeLog(input_); }

    FakeInput input_;
    VirtualHidDevice device_;
    InputEmulation emulation_;
    ReportRouter output_;
    InputCommands commands_;
};

TEST_F(InputCommandsTest, EachCommandReadsItsPayloadFromByteOne) {
    const uint8_t mouse[] = {kCmdMouseReport, 0x02, 0x01, 0x02, 0x00};
    commands_.HandleMouseReport(mouse, sizeof mouse);
    // Modifier bit 1 becomes usage 0xE1, logged as scan code 2A, and usage 0x1E as scan code 2;
    // the modifier is pressed first.
    const uint8_t keys[] = {kCmdKeyboardReport, 0x02, 0x00, 0x1E, 0, 0, 0, 0, 0};
    commands_.HandleKeyboardReport(keys, sizeof keys);
    // The coordinates are big-endian: 01 00 is 256 and 00 02 is 2.
    const uint8_t pointer[] = {kCmdPointer, 0x01, 0x03, 0x01, 0x00, 0x00, 0x02};
    commands_.HandlePointerCommand(pointer, sizeof pointer);
    // The bit is in the second byte, so it is bit 8 of the pair and picks entry 8 of the media
    // table, virtual key B6.
    const uint8_t media[] = {kCmdMediaKeys, 0x00, 0x01};
    commands_.HandleMediaKeys(media, sizeof media);
    uint8_t gamepad[14] = {kCmdGamepadReport};
    // Packet byte 4 is report byte 3, because the command code takes byte 0.
    gamepad[4] = 255;  // vertical axis up
    commands_.HandleGamepadReport(gamepad, sizeof gamepad);
    EXPECT_THAT(Take(), ElementsAre("mouse MOVE|RD 1,2 0", "key 2A sc", "key 2 sc",
                                    "mouse MOVE|RD|ABS 256,2 0", "vk B6", "wait 33", "vk B6 up",
                                    "key E048 sc ext"));
}

TEST_F(InputCommandsTest, BytesMissingFromAShortPacketReadAsZero) {
    // A move-window command of four bytes, a mouse report of two, a bare keyboard command.
    const uint8_t pointer[] = {kCmdPointer, 0x00, 0x05, 0xFD, 0xEE};
    // The stated length of 4 leaves out the final 0xEE, which counts as absent although it is in
    // the array.
    commands_.HandlePointerCommand(pointer, 4);
    const uint8_t mouse[] = {kCmdMouseReport, 0x01, 0x7F};
    // Only the button byte is within the length, so the 0x7F does not become a movement.
    commands_.HandleMouseReport(mouse, 2);
    const uint8_t keys[] = {kCmdKeyboardReport};
    commands_.HandleKeyboardReport(keys, 1);
    // An empty packet reads as a report of zeros, which releases the left button pressed two calls
    // earlier: the "mouse LU" at the end of the log. The bare keyboard command in between adds
    // nothing, as no key was down.
    commands_.HandleMouseReport(nullptr, 0);
    EXPECT_THAT(Take(), ElementsAre("move window 5,-3", "mouse LD 0,0 0", "mouse LU 0,0 0"));
}

TEST_F(InputCommandsTest, TouchFallbackUsesTheFirstRecordOfAWholeCommand) {
    auto packet = TouchPacket(2, 2);
    WriteBE32(packet.data() + 2 + 16 + 4, 0x40000);  // the second contact is ignored
    commands_.HandleTouchAsMouse(packet.data(), static_cast<int>(packet.size()));
    EXPECT_THAT(Take(), ElementsAre("mouse MOVE|LD|ABS 32767,32767 0"));
}

// Which contacts are usable is the wire's rule (protocol/touch_test.cpp); the fallback acts only
// on a whole first one.
TEST_F(InputCommandsTest, TouchFallbackNeedsAWholeFirstContact) {
    const uint8_t bare[] = {kCmdTouch};
    commands_.HandleTouchAsMouse(bare, 1);
    auto cut_record = TouchPacket(1, 1);
    // One byte short of the 18 that a single contact needs.
    commands_.HandleTouchAsMouse(cut_record.data(), static_cast<int>(cut_record.size()) - 1);
    EXPECT_THAT(Take(), IsEmpty());
    // A count beyond the records present still moves the pointer with the first.
    auto overstated = TouchPacket(5, 1);
    commands_.HandleTouchAsMouse(overstated.data(), static_cast<int>(overstated.size()));
    EXPECT_THAT(Take(), ElementsAre("mouse MOVE|LD|ABS 32767,32767 0"));
}

}  // namespace
}  // namespace quivan
