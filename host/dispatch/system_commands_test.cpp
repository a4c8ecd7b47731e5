/*
 * Checks the numbered system commands and the clipboard paste against fakes, so no program starts
 * and no key reaches a real desktop. The fixture wires SystemCommands to fake actions, a fake
 * clipboard and a report router, whose output lands in the input log or, once the device is open,
 * in the fake HID device's reports. Waits are logged next to the keys, so pauses are compared
 * without sleeping. The tests go from the number table through launching and power requests to the
 * paste.
 */
#include "host/dispatch/system_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "host/dispatch/input_test_log.h"
#include "platform/fake/fake_clipboard.h"
#include "platform/fake/fake_hid.h"
#include "platform/fake/fake_input.h"
#include "platform/fake/fake_system_actions.h"

namespace quivan {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SystemCommandsTest : public ::testing::Test {
protected:
    SystemCommandsTest()
        : emulation_(input_, [this](std::chrono::milliseconds d) { input_.RecordWait(d); }),
          output_(emulation_, device_) {}

    // Each test picks the power switch for itself; the pause inside a paste goes to the input log
    // through the callback.
    SystemCommands Commands(bool perform_power) {
        return SystemCommands(actions_, clipboard_, output_, perform_power,
                              [this](std::chrono::milliseconds d) { input_.RecordWait(d); });
    }

    // Members are built in this order, so input_ and device_ must stay ahead of emulation_ and
    // output_, which are constructed from them.
    FakeInput input_;
    FakeHidPort hid_;
    VirtualHidDevice device_;
    InputEmulation emulation_;
    ReportRouter output_;
    FakeSystemActions actions_;
    FakeClipboard clipboard_;
};

TEST(SystemCommandTable, EachNumberPicksItsRoleOrPowerAction) {
    struct Case {
        uint8_t number;
        std::optional<ProgramRole> program;
        std::optional<PowerAction> power;
    };
    // Each row fills exactly one of the two optionals, so comparing both also shows that a program
    // number carries no power action and the reverse.
    const Case cases[] = {
        {1, ProgramRole::kFileManager, std::nullopt}, {2, ProgramRole::kMediaPlayer, std::nullopt},
        {3, ProgramRole::kSpreadsheet, std::nullopt}, {4, std::nullopt, PowerAction::kRestart},
        {5, std::nullopt, PowerAction::kPowerOff},    {6, std::nullopt, PowerAction::kShutDown},
        {7, ProgramRole::kCalculator, std::nullopt},
    };
    for (const Case& c : cases) {
        auto action = SystemCommandForNumber(c.number);
        // Must stop the test here, because the optional is dereferenced next.
        ASSERT_TRUE(action.has_value()) << int(c.number);
        EXPECT_EQ(action->program, c.program) << int(c.number);
        EXPECT_EQ(action->power, c.power) << int(c.number);
    }
    // The neighbours of the range 1 to 7 on both sides, then larger values up to the greatest
    // byte.
    for (int number : {0, 8, 9, 15, 255}) {
        EXPECT_FALSE(SystemCommandForNumber(static_cast<uint8_t>(number)).has_value()) << number;
    }
}

TEST_F(SystemCommandsTest, ProgramNumbersLaunchTheirRolesAndUnknownNumbersDoNothing) {
    auto commands = Commands(true);
    for (int number : {0, 1, 2, 3, 7, 8, 200}) {
        // The number is the second byte of the packet, after 15.
        const uint8_t packet[] = {15, static_cast<uint8_t>(number)};
        commands.HandleSystemCommand(packet, sizeof packet);
    }
    // 0, 8 and 200 leave no trace, so seven packets give four launches in the order sent.
    EXPECT_THAT(actions_.launched,
                ElementsAre(ProgramRole::kFileManager, ProgramRole::kMediaPlayer,
                            ProgramRole::kSpreadsheet, ProgramRole::kCalculator));
    EXPECT_THAT(actions_.power_requests, IsEmpty());
    EXPECT_THAT(TakeLog(input_), IsEmpty());
}

TEST_F(SystemCommandsTest, AMissingProgramIsAskedForOnceAndNothingElseHappens) {
    actions_.missing_programs = {ProgramRole::kCalculator};
    auto commands = Commands(true);
    commands.RunSystemCommand(7);
    // The role shows up in asked but not in launched: one attempt, no retry and no other action in
    // its place.
    EXPECT_THAT(actions_.asked, ElementsAre(ProgramRole::kCalculator));
    EXPECT_THAT(actions_.launched, IsEmpty());
    EXPECT_THAT(actions_.power_requests, IsEmpty());
}

TEST_F(SystemCommandsTest, APacketWithoutItsNumberDoesNothing) {
    auto commands = Commands(true);
    const uint8_t packet[] = {15};
    commands.HandleSystemCommand(packet, 1);
    // With length 0 there is no byte to read, so the length has to be tested before the data is
    // touched.
    commands.HandleSystemCommand(nullptr, 0);
    EXPECT_THAT(actions_.asked, IsEmpty());
    EXPECT_THAT(actions_.power_requests, IsEmpty());
}

TEST_F(SystemCommandsTest, PowerNumbersRequestTheirActionsWhenPowerActionsAreOn) {
    auto commands = Commands(true);
    for (uint8_t number : {4, 5, 6})
        commands.RunSystemCommand(number);
    EXPECT_THAT(actions_.power_requests,
                ElementsAre(PowerAction::kRestart, PowerAction::kPowerOff, PowerAction::kShutDown));
    EXPECT_THAT(actions_.asked, IsEmpty());
    EXPECT_TRUE(commands.RestartComputer());
    // The return value passes on the system's answer: true while requests are accepted, false once
    // they are refused.
    actions_.power_accepted = false;
    EXPECT_FALSE(commands.PowerOffComputer());
}

TEST_F(SystemCommandsTest, WithPowerActionsOffNothingReachesTheSystem) {
    auto commands = Commands(false);
    for (uint8_t number : {4, 5, 6})
        commands.RunSystemCommand(number);
    // The fake still accepts power requests here, so the false comes from the switch alone.
    EXPECT_FALSE(commands.RestartComputer());
    EXPECT_FALSE(commands.PowerOffComputer());
    EXPECT_FALSE(commands.ShutDownComputer());
    EXPECT_THAT(actions_.power_requests, IsEmpty());
    commands.RunSystemCommand(1);  // programs still open
    EXPECT_THAT(actions_.launched, ElementsAre(ProgramRole::kFileManager));
}

TEST_F(SystemCommandsTest, PasteSetsTheClipboardThenPressesControlV) {
    // Starts at a value that fails the check below, so the test also fails if on_set is never
    // called.
    size_t events_before_clipboard = 99;
    clipboard_.on_set = [&](std::u16string_view) {
        events_before_clipboard = input_.Events().size();
    };
    auto commands = Commands(true);
    commands.PasteText(u"h\u00e9llo \u20ac");
    EXPECT_THAT(clipboard_.texts, ElementsAre(u"h\u00e9llo \u20ac"));
    // Zero events at that moment means the text was in place before the first key; otherwise a
    // program could paste the old contents.
    EXPECT_EQ(events_before_clipboard, 0u);
    // Left Control down; Control and V down; 60 ms; both released.
    EXPECT_THAT(TakeLog(input_), ElementsAre("key 1D sc", "key 1D sc", "key 2F sc", "wait 60",
                                             "key 1D sc up", "key 2F sc up"));
}

TEST_F(SystemCommandsTest, PastingAnEmptyTextStillSetsTheClipboardAndPresses) {
    auto commands = Commands(true);
    commands.PasteText(u"");
    EXPECT_THAT(clipboard_.texts, ElementsAre(u""));
    // The same six entries as for any text: three presses, the wait and two releases.
    EXPECT_EQ(TakeLog(input_).size(), 6u);
}

TEST_F(SystemCommandsTest, NoKeysArePressedWhenTheClipboardCannotBeSet) {
    clipboard_.available = false;
    auto commands = Commands(true);
    commands.PasteText(u"text");
    // Control+V would paste whatever the clipboard held before.
    EXPECT_THAT(TakeLog(input_), IsEmpty());
}

TEST_F(SystemCommandsTest, WithTheVirtualDeviceThePasteGoesToItAsThreeKeyboardReports) {
    // The device has to exist before Open, which looks for it at the time of the call.
    auto state = hid_.AddDevice(kVirtualHidDeviceIdentity);
    ASSERT_TRUE(device_.Open(hid_));
    auto commands = Commands(true);
    commands.PasteText(u"x");
    ASSERT_EQ(state->reports.size(), 3u);
    // The first 11 bytes hold the report id, the length, the type and the 8-byte keyboard report;
    // the length 9 counts the type and those 8.
    auto head = [](const std::vector<uint8_t>& report) {
        return std::vector<uint8_t>(report.begin(), report.begin() + 11);
    };
    // Each report states the whole keyboard: Left Control (modifier bit 0x01) alone, then with V
    // (0x04 + 21 = 0x19), then nothing held, which releases both.
    EXPECT_THAT(head(state->reports[0]), ElementsAre(0x10, 9, 2, 0x01, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_THAT(head(state->reports[1]), ElementsAre(0x10, 9, 2, 0x01, 0, 0x19, 0, 0, 0, 0, 0));
    EXPECT_THAT(head(state->reports[2]), ElementsAre(0x10, 9, 2, 0, 0, 0, 0, 0, 0, 0, 0));
    // Only the wait reaches the input port.
    EXPECT_THAT(TakeLog(input_), ElementsAre("wait 60"));
}

}  // namespace
}  // namespace quivan
