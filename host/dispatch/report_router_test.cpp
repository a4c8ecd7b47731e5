/*
 * Checks where ReportRouter sends reports and what comes out at the far end. The tests run real
 * router, emulation and device objects on top of a fake input and a fake HID port. Until a test
 * opens the device, reports end up as text entries in the input log; once it is open, they are
 * read back from the fake device's state. A last test covers the device class alone.
 */
#include "host/dispatch/report_router.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "host/dispatch/input_test_log.h"
#include "platform/fake/fake_hid.h"
#include "platform/fake/fake_input.h"

namespace quivan {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A gamepad report with the horizontal axis X, the vertical axis Y and the first button.
std::vector<uint8_t> Gamepad(int16_t x, uint8_t y, bool button = false) {
    // The X axis sits in bytes 4 and 5, low byte first: -12384 is 0xCFA0, so byte 4 is 0xA0 and
    // byte 5 is 0xCF. It is made unsigned before the shift so that no sign bits are shifted in.
    std::vector<uint8_t> report(13, 0);
    report[1] = button ? 0x01 : 0x00;
    report[3] = y;
    report[4] = static_cast<uint8_t>(x);
    report[5] = static_cast<uint8_t>(static_cast<uint16_t>(x) >> 8);
    return report;
}

// The member order matters: the emulation takes the fake input, and the router takes the emulation
// and the device, so each is declared after what it uses. The wait function records the delay in
// the input log instead of sleeping, which lets tests check waits as ordinary entries. The device
// starts closed.
class ReportRouterTest : public ::testing::Test {
protected:
    ReportRouterTest()
        : emulation_(input_, [this](std::chrono::milliseconds d) { input_.RecordWait(d); }),
          output_(emulation_, device_) {}

    void Forward(int type, std::vector<uint8_t> payload) { output_.ForwardReport(type, payload); }
    std::vector<std::string> Take() { return TakeLog(input_); }

    FakeInput input_;
    FakeHidPort hid_;
    VirtualHidDevice device_;
    InputEmulation emulation_;
    ReportRouter output_;
};

constexpr uint8_t kCentre = 128;

// Pins both edges of the horizontal dead zone: 12384 from zero presses an arrow and 12383 releases
// it, the same on either side. The second report moves further left but adds nothing, since the
// arrow is already down.
TEST_F(ReportRouterTest, HorizontalAxisPressesAnArrowBeyondTheDeadZone) {
    Forward(kReportTypeGamepad, Gamepad(-12384, kCentre));
    EXPECT_THAT(Take(), ElementsAre("key E04B sc ext"));
    Forward(kReportTypeGamepad, Gamepad(-32768, kCentre));  // held: no repeat
    EXPECT_THAT(Take(), IsEmpty());
    Forward(kReportTypeGamepad, Gamepad(-12383, kCentre));
    EXPECT_THAT(Take(), ElementsAre("key E04B sc ext up"));
    Forward(kReportTypeGamepad, Gamepad(12383, kCentre));
    EXPECT_THAT(Take(), IsEmpty());
    Forward(kReportTypeGamepad, Gamepad(12384, kCentre));
    EXPECT_THAT(Take(), ElementsAre("key E04D sc ext"));
}

// One jump with no centred report in between must still produce the release, and must produce it
// first, so that left and right are not held together.
TEST_F(ReportRouterTest, FarLeftToFarRightReleasesLeftBeforePressingRight) {
    Forward(kReportTypeGamepad, Gamepad(-32768, kCentre));
    Forward(kReportTypeGamepad, Gamepad(32767, kCentre));
    EXPECT_THAT(Take(), ElementsAre("key E04B sc ext", "key E04B sc ext up", "key E04D sc ext"));
}

// The zone is symmetric around 128: 109 (128 - 19) presses down and 147 (128 + 19) presses up,
// while 110 and 146 release. The last two reports jump from one end to the other and again expect
// the release before the new press.
TEST_F(ReportRouterTest, VerticalAxisPressesDownLowAndUpHigh) {
    Forward(kReportTypeGamepad, Gamepad(0, 109));
    EXPECT_THAT(Take(), ElementsAre("key E050 sc ext"));
    Forward(kReportTypeGamepad, Gamepad(0, 110));
    EXPECT_THAT(Take(), ElementsAre("key E050 sc ext up"));
    Forward(kReportTypeGamepad, Gamepad(0, 147));
    EXPECT_THAT(Take(), ElementsAre("key E048 sc ext"));
    Forward(kReportTypeGamepad, Gamepad(0, 146));
    EXPECT_THAT(Take(), ElementsAre("key E048 sc ext up"));
    Forward(kReportTypeGamepad, Gamepad(0, 255));
    Forward(kReportTypeGamepad, Gamepad(0, 0));
    EXPECT_THAT(Take(), ElementsAre("key E048 sc ext", "key E048 sc ext up", "key E050 sc ext"));
}

// Unlike the arrows, a held button sends its key press again with each report. The release is sent
// on the change only, so the fourth report adds nothing.
TEST_F(ReportRouterTest, ButtonRepeatsWhileHeldAndIsReleasedOnce) {
    Forward(kReportTypeGamepad, Gamepad(0, kCentre, true));
    Forward(kReportTypeGamepad, Gamepad(0, kCentre, true));
    Forward(kReportTypeGamepad, Gamepad(0, kCentre, false));
    Forward(kReportTypeGamepad, Gamepad(0, kCentre, false));
    EXPECT_THAT(Take(), ElementsAre("key 31 sc", "key 31 sc", "key 31 sc up"));
}

// The mouse byte 0xFB is a signed -5, hence the move of 5,-5. The media key is pressed and
// released from a single report, with a recorded wait of 33 between the two.
TEST_F(ReportRouterTest, WithoutTheDeviceMouseAndKeyboardReportsAreEmulated) {
    EXPECT_FALSE(output_.GamepadAvailable());
    Forward(kReportTypeMouse, {0x01, 0x05, 0xFB, 0x00});
    Forward(kReportTypeKeyboard, {0, 0, 0x04, 0, 0, 0, 0, 0});
    Forward(kReportTypeMedia, {0x01, 0x00});
    EXPECT_THAT(Take(),
                ElementsAre("mouse MOVE|LD 5,-5 0", "key 1E sc", "vk AD", "wait 33", "vk AD up"));
}

// The device is open here, so both outputs are shown to stay silent. Types 4 and 0 carry a payload
// of valid mouse size, which leaves the type as the only ground for rejecting them.
TEST_F(ReportRouterTest, ReportsOfTheWrongSizeOrTypeDoNothing) {
    auto state = hid_.AddDevice(kVirtualHidDeviceIdentity);
    ASSERT_TRUE(device_.Open(hid_));
    Forward(kReportTypeMouse, {0x01, 0x05, 0xFB});
    Forward(kReportTypeGamepad, {0x01});
    Forward(4, {0x01, 0x05, 0xFB, 0x00});
    Forward(0, {0x01, 0x05, 0xFB, 0x00});
    EXPECT_THAT(state->reports, IsEmpty());
    EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(ReportRouterTest, WithTheDeviceReportsAreWrittenInTheBufferThatKeepsOldBytes) {
    // Added before the matching device, so Open has to compare the usage as well as the ids to
    // pass over it.
    auto other = hid_.AddDevice({0xBEEF, 0xFEED, 0x0001, 0x0006});  // same ids, keyboard usage
    auto state = hid_.AddDevice(kVirtualHidDeviceIdentity);
    ASSERT_TRUE(device_.Open(hid_));
    ASSERT_TRUE(output_.GamepadAvailable());

    std::vector<uint8_t> gamepad(13);
    for (int i = 0; i < 13; ++i)
        gamepad[i] = static_cast<uint8_t>(0xA0 + i);
    Forward(kReportTypeGamepad, gamepad);
    Forward(kReportTypeMouse, {0x01, 0x05, 0xFB, 0x00});

    ASSERT_EQ(state->reports.size(), 2u);
    std::vector<uint8_t> expected_gamepad(65, 0);
    // Header of the gamepad report: the report id, the length 14 (13 payload bytes plus the type
    // byte), then type 5.
    expected_gamepad[0] = 0x10;
    expected_gamepad[1] = 14;
    expected_gamepad[2] = 5;
    std::copy(gamepad.begin(), gamepad.end(), expected_gamepad.begin() + 3);
    EXPECT_THAT(state->reports[0], ElementsAreArray(expected_gamepad));

    // 10 05 01 | 01 05 FB 00, then what the gamepad report left from byte 7 on.
    std::vector<uint8_t> expected_mouse = expected_gamepad;
    const uint8_t head[] = {0x10, 0x05, 0x01, 0x01, 0x05, 0xFB, 0x00};
    std::copy(std::begin(head), std::end(head), expected_mouse.begin());
    EXPECT_THAT(state->reports[1], ElementsAreArray(expected_mouse));
    // Payload byte i lands at buffer byte 3 + i, so byte 7 holds gamepad byte 4, 0xA0 + 4. The
    // mouse report ends at byte 6 and leaves it alone.
    EXPECT_EQ(expected_mouse[7], 0xA4);

    EXPECT_THAT(other->reports, IsEmpty());
    EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(ReportRouterTest, WithTheDeviceMediaKeysStillUseSyntheticInput) {
    auto state = hid_.AddDevice(kVirtualHidDeviceIdentity);
    ASSERT_TRUE(device_.Open(hid_));
    Forward(kReportTypeMedia, {0x00, 0x02});
    EXPECT_THAT(state->reports, IsEmpty());
    EXPECT_THAT(Take(), ElementsAre("vk AA", "wait 33", "vk AA up"));
    const VirtualHidReport buffer = output_.LastReport();
    // The two 0x03 bytes differ in meaning: the first is the length, 2 payload bytes plus 1, and
    // the second is the media type.
    EXPECT_THAT(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 5),
                ElementsAre(0x10, 0x03, 0x03, 0x00, 0x02));
}

// The fake records the attempt even though it fails, so a size of 1 shows that the write was tried
// once and not repeated. The key press is lost, not replayed as synthetic input.
TEST_F(ReportRouterTest, AFailingDeviceWriteDoesNotFallBackToSyntheticInput) {
    auto state = hid_.AddDevice(kVirtualHidDeviceIdentity);
    state->write_succeeds = false;
    ASSERT_TRUE(device_.Open(hid_));
    Forward(kReportTypeKeyboard, {0, 0, 0x04, 0, 0, 0, 0, 0});
    EXPECT_EQ(state->reports.size(), 1u);
    EXPECT_THAT(Take(), IsEmpty());
}

// Neither identity matches, so Open returns false, and a write on the closed device reports
// failure.
TEST(VirtualHidDeviceTest, WithoutAMatchingDeviceNothingIsOpen) {
    FakeHidPort hid;
    hid.AddDevice({0xBEEF, 0xFEEE, 0xFF00, 1});
    hid.AddDevice({0xBEEF, 0xFEED, 0xFF00, 2});
    VirtualHidDevice device;
    EXPECT_FALSE(device.Open(hid));
    EXPECT_FALSE(device.IsOpen());
    EXPECT_FALSE(device.WriteReport(VirtualHidReport{}));
}

}  // namespace
}  // namespace quivan
