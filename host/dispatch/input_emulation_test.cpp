/*
 * Sends raw reports, pointer commands, contacts and characters into an InputEmulation built on a
 * fake port, then compares the rendered records it produced, in order. The wait callback writes
 * its durations into the same log, so hold times are checked along with the keys around them. Take
 * empties the log but leaves the emulation's state alone, so a later call in the same test still
 * depends on the buttons and keys the earlier ones left down. Two tests stand outside the fixture:
 * one checks the usage table by itself, the other uses a real second thread to check that records
 * do not interleave.
 */
#include "host/dispatch/input_emulation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <thread>
#include <vector>

#include "base/byte_order.h"
#include "host/dispatch/input_test_log.h"
#include "host/dispatch/usage_to_scan.h"
#include "platform/fake/fake_input.h"

namespace quivan {
namespace {

using Log = std::vector<std::string>;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// GoogleTest builds a new fixture for each test, so every test starts with no buttons in the mouse
// records and with empty key lists.
class InputEmulationTest : public ::testing::Test {
protected:
    // Waits are logged instead of slept, which keeps the tests fast and puts each hold in its
    // place between press and release.
    InputEmulationTest()
        : emulation_(input_, [this](std::chrono::milliseconds d) { input_.RecordWait(d); }) {
        // The US layout's answers for the keys typed below.
        input_.scan_codes = {{kVkShift, 0x2A}, {'5', 0x06},  {'A', 0x1E}, {'Q', 0x10},
                             {0xC0, 0x29},     {0xDE, 0x28}, {0xBA, 0x27}};
    }

    void Report(std::vector<uint8_t> payload, int kind) { emulation_.EmulateReport(payload, kind); }
    // Builds the 8-byte report: modifiers in byte 0, byte 1 left at zero, usages from byte 2. At
    // most six usages fit.
    void Keys(uint8_t modifiers, std::vector<uint8_t> usages) {
        std::vector<uint8_t> report(8, 0);
        report[0] = modifiers;
        std::copy(usages.begin(), usages.end(), report.begin() + 2);
        Report(report, kReportKindKeyboard);
    }
    // The span is formed from a bare pointer with a fixed length, so the caller must pass at least
    // six bytes.
    void Pointer(std::vector<uint8_t> bytes) {
        emulation_.PointerCommand(std::span<const uint8_t, 6>(bytes.data(), 6));
    }
    // The numbers go in big-endian and the floats travel as their bit patterns: x = 0.5 is
    // 0x3F000000, so bytes 8 to 11 become 3F 00 00 00.
    void Touch(uint32_t pointer_flags, float x, float y) {
        uint8_t contact[16] = {0, 0, 0, 1};
        WriteBE32(contact + 4, pointer_flags);
        WriteBE32(contact + 8, std::bit_cast<uint32_t>(x));
        WriteBE32(contact + 12, std::bit_cast<uint32_t>(y));
        emulation_.TouchToMouse(contact);
    }
    Log Take() { return TakeLog(input_); }

    // Must stay declared before emulation_, which keeps a reference to it and so has to be built
    // after it and destroyed before it.
    FakeInput input_;
    InputEmulation emulation_;
};

TEST(MapUsageToScanTest, TranslatesTheKeysOfAPhoneKeyboardAndNothingElse) {
    struct Row {
        uint8_t usage;
        uint16_t code;
        bool extended;
    };
    // Code 0 with no extended flag means the usage has no key. Extended keys carry 0xE0 in the
    // high byte, as in 0x4F giving 0xE04D. Many rows sit at the edge of a mapped range, such as
    // 0x1D and 0x1E or 0x45 and 0x47.
    const Row rows[] = {
        {0x04, 0x1E, false},  {0x1D, 0x2C, false},  {0x1E, 0x02, false},  {0x27, 0x0B, false},
        {0x28, 0x1C, false},  {0x2C, 0x39, false},  {0x31, 0x2B, false},  {0x32, 0x00, false},
        {0x33, 0x27, false},  {0x35, 0x29, false},  {0x39, 0x3A, false},  {0x3A, 0x3B, false},
        {0x43, 0x44, false},  {0x44, 0x57, false},  {0x45, 0x58, false},  {0x46, 0xE037, true},
        {0x47, 0x00, false},  {0x4B, 0x00, false},  {0x4C, 0xE053, true}, {0x4D, 0x00, false},
        {0x4E, 0x00, false},  {0x4F, 0xE04D, true}, {0x50, 0xE04B, true}, {0x51, 0xE050, true},
        {0x52, 0xE048, true}, {0x53, 0x00, false},  {0x57, 0x00, false},  {0x58, 0xE01C, true},
        {0x59, 0x00, false},  {0xDF, 0x00, false},  {0xE0, 0x1D, false},  {0xE1, 0x2A, false},
        {0xE2, 0x38, false},  {0xE3, 0xE05B, true}, {0xE4, 0x00, false},  {0xE7, 0x00, false},
        {0x00, 0x00, false},  {0xFF, 0x00, false},
    };
    for (const Row& row : rows) {
        const ScanCode scan = MapUsageToScan(row.usage);
        // The cast to int makes the message show a number; a uint8_t would print as a character.
        EXPECT_EQ(scan.code, row.code) << "usage " << int(row.usage);
        EXPECT_EQ(scan.extended, row.extended) << "usage " << int(row.usage);
    }
}

TEST_F(InputEmulationTest, KeyboardPressesOnlyTheHighestModifier) {
    Keys(0x03, {0x04});  // Left Control + Left Shift + a
    EXPECT_THAT(Take(), ElementsAre("key 2A sc", "key 1E sc"));
    // The new report first releases both keys of the last one, then sends its own, so the releases
    // lead the list.
    Keys(0x80, {});  // Right GUI has no scan code: the record still goes out, with code 0
    EXPECT_THAT(Take(), ElementsAre("key 2A sc up", "key 1E sc up", "key 0 sc"));
}

// Each report is compared with the one before: keys that vanished are released first, then every
// key in the new report is sent down again, held ones included.
TEST_F(InputEmulationTest, KeyboardReleasesWhatIsNoLongerPressedAndRepeatsWhatIs) {
    Keys(0, {0x04});
    EXPECT_THAT(Take(), ElementsAre("key 1E sc"));
    Keys(0, {});
    EXPECT_THAT(Take(), ElementsAre("key 1E sc up"));
    Keys(0, {});
    EXPECT_THAT(Take(), IsEmpty());

    Keys(0, {0x4F, 0x05});  // Right arrow and b
    EXPECT_THAT(Take(), ElementsAre("key E04D sc ext", "key 30 sc"));
    Keys(0, {0x05});  // b still held: released Right first, then b again
    EXPECT_THAT(Take(), ElementsAre("key E04D sc ext up", "key 30 sc"));
    Keys(0, {0, 0, 0, 0, 0, 0x06});  // empty positions are skipped
    EXPECT_THAT(Take(), ElementsAre("key 30 sc up", "key 2E sc"));
}

// A held button is sent as down with every report. Its release goes out with the first report that
// lacks it, and the next such report yields a record with no flags at all.
TEST_F(InputEmulationTest, MouseButtonSendsItsReleaseOnce) {
    Report({1, 0, 0, 0}, kReportKindMouse);
    Report({1, 0, 0, 0}, kReportKindMouse);
    Report({0, 0, 0, 0}, kReportKindMouse);
    Report({0, 0, 0, 0}, kReportKindMouse);
    EXPECT_THAT(Take(),
                ElementsAre("mouse LD 0,0 0", "mouse LD 0,0 0", "mouse LU 0,0 0", "mouse 0 0,0 0"));
}

TEST_F(InputEmulationTest, MouseReportMovesAndScrollsBySignedBytes) {
    // Each wheel step counts 100, so 0xFE (-2) becomes -200 and 3 becomes 300. The move flag
    // appears only when dx or dy is not zero.
    Report({0x06, 0xFF, 0x05, 0xFE}, kReportKindMouse);  // right + middle, (-1, 5), wheel -2
    Report({0x00, 0x00, 0x00, 0x03}, kReportKindMouse);
    Report({0x00, 0x80, 0x7F, 0x00}, kReportKindMouse);
    EXPECT_THAT(Take(), ElementsAre("mouse MOVE|RD|MD|WHEEL -1,5 -200", "mouse RU|MU|WHEEL 0,0 300",
                                    "mouse MOVE -128,127 0"));
}

TEST_F(InputEmulationTest, ReportsOfTheWrongSizeOrKindDoNothing) {
    Report({1, 0, 0}, kReportKindMouse);
    Report({0, 0, 4, 0, 0, 0, 0, 0, 0}, kReportKindKeyboard);
    Report({1, 0}, kReportKindNone);
    Report({1, 0}, 7);
    Report({1, 0}, -1);
    EXPECT_THAT(Take(), IsEmpty());
}

// Bits are searched from the lowest of byte 0 up to the highest of byte 1. With 80 01 both bit 7
// and bit 8 are set, and bit 7 wins.
TEST_F(InputEmulationTest, MediaReportSendsTheFirstSetBitOnly) {
    Report({0x03, 0x00}, kReportKindMedia);
    EXPECT_THAT(Take(), ElementsAre("vk AD", "wait 33", "vk AD up"));
    Report({0x00, 0x80}, kReportKindMedia);
    EXPECT_THAT(Take(), ElementsAre("vk A6", "wait 33", "vk A6 up"));
    Report({0x80, 0x01}, kReportKindMedia);
    EXPECT_THAT(Take(), ElementsAre("vk B4", "wait 33", "vk B4 up"));
    Report({0x00, 0x00}, kReportKindMedia);
    EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(InputEmulationTest, PointerPressAtTheOriginSendsNoMove) {
    Pointer({1, 1, 0, 0, 0, 0});
    // Coordinates are big-endian: 80 00 is 32768 and 12 34 is 4660.
    Pointer({1, 0, 0x80, 0x00, 0xFF, 0xFF});  // move: left released once
    Pointer({1, 0, 0x12, 0x34, 0x00, 0x01});
    EXPECT_THAT(Take(), ElementsAre("mouse LD|ABS 0,0 0", "mouse MOVE|LU|ABS 32768,65535 0",
                                    "mouse MOVE|ABS 4660,1 0"));
}

// Action 1 is left, 2 middle and 3 right. The button that was down gets its release in the same
// record as the new press, so two are not held together.
TEST_F(InputEmulationTest, PointerPressOfOneButtonReleasesTheOthers) {
    Pointer({1, 3, 0, 10, 0, 10});  // right
    Pointer({1, 1, 0, 10, 0, 10});  // left
    Pointer({1, 2, 0, 10, 0, 10});  // middle
    Pointer({1, 9, 0, 10, 0, 10});  // anything else releases all
    EXPECT_THAT(Take(), ElementsAre("mouse MOVE|RD|ABS 10,10 0", "mouse MOVE|LD|RU|ABS 10,10 0",
                                    "mouse MOVE|LU|MD|ABS 10,10 0", "mouse MOVE|MU|ABS 10,10 0"));
}

TEST_F(InputEmulationTest, PointerMovesTheWindowBySignedBytesOrDoesNothing) {
    // In mode 0 bytes 1 and 2 are signed offsets, 0xFB being -5, and the remaining bytes are
    // ignored. Modes other than 0 and 1 send nothing.
    Pointer({0, 0xFB, 0x03, 9, 9, 9});
    Pointer({2, 1, 0, 10, 0, 10});
    Pointer({0xFF, 1, 0, 10, 0, 10});
    EXPECT_THAT(Take(), ElementsAre("move window -5,3"));
}

TEST_F(InputEmulationTest, TouchDrivesTheLeftButtonOfTheAbsolutePointer) {
    // Positions scale by 65535 and drop the fraction: 0.5 gives 32767.5, sent as 32767, and 0.25
    // gives 16383.75, sent as 16383. The second lift has no button to release, yet its record
    // still goes out.
    Touch(0x10000, 0.5f, 0.25f);
    Touch(0x20000 | 0x2, 0.75f, 0.0f);
    Touch(0x40000, 1.0f, 1.0f);
    Touch(0x40000, 0.0f, 0.0f);
    EXPECT_THAT(Take(),
                ElementsAre("mouse MOVE|LD|ABS 32767,16383 0", "mouse MOVE|LD|ABS 49151,0 0",
                            "mouse MOVE|LU|ABS 65535,65535 0", "mouse ABS 0,0 0"));
}

TEST_F(InputEmulationTest, TouchWithoutDownUpdateOrUpSendsNothing) {
    Touch(0, 0.5f, 0.5f);
    Touch(0x4, 0.5f, 0.5f);
    EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(InputEmulationTest, TouchOutsideTheScreenLandsOnItsEdge) {
    Touch(0x10000, -0.5f, 2.0f);
    // NaN lands on 0 and the huge value on 65535; converting either straight to an integer would
    // be undefined behaviour.
    Touch(0x10000, std::bit_cast<float>(0x7FC00000u), 1e30f);  // NaN, huge
    EXPECT_THAT(Take(), ElementsAre("mouse MOVE|LD|ABS 0,65535 0", "mouse MOVE|LD|ABS 0,65535 0"));
}

// Both paths update the same stored flags, which is why the touch can release a button that the
// pointer command pressed.
TEST_F(InputEmulationTest, PointerAndTouchShareOneRecord) {
    Pointer({1, 3, 0, 1, 0, 1});  // right down by the pointer command
    Touch(0x10000, 0.0f, 0.0f);   // the touch releases it
    EXPECT_THAT(Take(), ElementsAre("mouse MOVE|RD|ABS 1,1 0", "mouse LD|RU|ABS 0,0 0"));
}

// Shift goes down before the key and comes up after it, so it spans the whole press. Characters on
// the unshifted level send the key alone.
TEST_F(InputEmulationTest, TypingPressesShiftAroundShiftedCharacters) {
    emulation_.TypeCharacter('~');
    EXPECT_THAT(Take(),
                ElementsAre("key 2A sc", "key 29 sc", "wait 40", "key 29 sc up", "key 2A sc up"));
    emulation_.TypeCharacter('\'');
    EXPECT_THAT(Take(), ElementsAre("key 28 sc", "wait 40", "key 28 sc up"));
    emulation_.TypeCharacter('5');
    EXPECT_THAT(Take(), ElementsAre("key 6 sc", "wait 40", "key 6 sc up"));
    emulation_.TypeCharacter(':');
    EXPECT_THAT(Take(),
                ElementsAre("key 2A sc", "key 27 sc", "wait 40", "key 27 sc up", "key 2A sc up"));
}

TEST_F(InputEmulationTest, TypingLettersFollowsCapsLock) {
    emulation_.TypeCharacter('A');
    emulation_.TypeCharacter('q');
    EXPECT_THAT(Take(), ElementsAre("key 2A sc", "key 1E sc", "wait 40", "key 1E sc up",
                                    "key 2A sc up", "key 10 sc", "wait 40", "key 10 sc up"));
    // Caps Lock reverses which letters need Shift: 'A' now goes out bare and 'q' is wrapped in it.
    input_.caps_lock_on = true;
    emulation_.TypeCharacter('A');
    emulation_.TypeCharacter('q');
    EXPECT_THAT(Take(), ElementsAre("key 1E sc", "wait 40", "key 1E sc up", "key 2A sc",
                                    "key 10 sc", "wait 40", "key 10 sc up", "key 2A sc up"));
}

TEST_F(InputEmulationTest, TypingSpaceAndControlCharactersDoesNothing) {
    // 0x20 and 0x7F are the neighbours of the accepted range 0x21 to 0x7E.
    for (int c : {0x00, 0x09, 0x0A, 0x20, 0x7F, 0x80, 0xFF}) {
        emulation_.TypeCharacter(static_cast<uint8_t>(c));
    }
    EXPECT_THAT(Take(), IsEmpty());
}

TEST(InputEmulationLockTest, AReportNeverLandsInsideATypedCharacter) {
    FakeInput input;
    input.scan_codes = {{kVkShift, 0x2A}, {'A', 0x1E}};
    // A real sleep between press and release leaves a gap in which the other thread's clicks try
    // to get in. It logs nothing, so each typed 'A' adds exactly four records.
    InputEmulation emulation(input, [&](std::chrono::milliseconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    std::thread typist([&] {
        for (int i = 0; i < 20; ++i)
            emulation.TypeCharacter('A');
    });
    const uint8_t click[4] = {1, 0, 0, 0};
    for (int i = 0; i < 20; ++i) {
        emulation.EmulateReport(click, kReportKindMouse);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Both threads must be done before the log is read and counted.
    typist.join();

    // Every Shift-down is followed by the letter's down, up and Shift-up, with nothing between.
    const Log log = Describe(input.Events());
    // Twenty characters of four records plus twenty clicks of one make 100.
    ASSERT_EQ(log.size(), 20u * 4 + 20);
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i] != "key 2A sc")
            continue;
        ASSERT_LT(i + 3, log.size());
        EXPECT_EQ(log[i + 1], "key 1E sc");
        EXPECT_EQ(log[i + 2], "key 1E sc up");
        EXPECT_EQ(log[i + 3], "key 2A sc up");
    }
}

}  // namespace
}  // namespace quivan
