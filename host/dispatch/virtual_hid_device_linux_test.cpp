// The device path end to end: the device found through a sysfs tree, reports forwarded to it
// and written to its (stand-in) device node.
#include "host/dispatch/virtual_hid_device.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "host/dispatch/input_commands.h"
#include "host/dispatch/report_router.h"
#include "platform/fake/fake_input.h"
#include "platform/linux/hidraw_device.h"
#include "platform/linux/hidraw_test_tree.h"
#include "protocol/command_packet.h"

namespace quivan {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

TEST(VirtualHidDeviceOverHidrawTest, MouseCommandIsWrittenAsOne65ByteReport) {
    HidrawTestTree tree;
    // A device with another identity comes first, so the port has to compare identities and cannot
    // just take the first node.
    tree.Add("hidraw0", 0x046D, 0xC52B, OneCollectionDescriptor(0x01, 0x02));
    tree.Add("hidraw1", 0xBEEF, 0xFEED, OneCollectionDescriptor(0xFF00, 0x01));
    HidrawPort port(tree.sys(), tree.dev());
    VirtualHidDevice device;
    ASSERT_TRUE(device.Open(port));

    FakeInput input;
    // The pauses are dropped, since nothing here depends on timing.
    InputEmulation emulation(input, [](std::chrono::milliseconds) {});
    ReportRouter output(emulation, device);
    InputCommands commands(emulation, output);
    ASSERT_TRUE(output.GamepadAvailable());

    const uint8_t packet[] = {kCmdMouseReport, 0x01, 0x05, 0xFB, 0x00};
    commands.HandleMouseReport(packet, sizeof packet);

    // The length 5 counts the type byte and the four payload bytes, which are the packet without
    // its command code. The header and payload fill 7 bytes and the other 58 stay zero.
    std::vector<uint8_t> expected(65, 0);
    const uint8_t head[] = {0x10, 0x05, 0x01, 0x01, 0x05, 0xFB, 0x00};
    std::copy(std::begin(head), std::end(head), expected.begin());
    EXPECT_THAT(tree.NodeContents("hidraw1"), ElementsAreArray(expected));
    // A report the device took must not be emulated as well, or the pointer would move twice.
    EXPECT_THAT(input.Events(), IsEmpty());
}

TEST(VirtualHidDeviceOverHidrawTest, WithoutTheDeviceTheReportIsEmulated) {
    HidrawTestTree tree;
    // Vendor and product match, but the usage page and usage are 0x01 and 0x06 instead of 0xFF00
    // and 0x01, so the device is not taken.
    tree.Add("hidraw0", 0xBEEF, 0xFEED, OneCollectionDescriptor(0x01, 0x06));
    HidrawPort port(tree.sys(), tree.dev());
    VirtualHidDevice device;
    EXPECT_FALSE(device.Open(port));

    FakeInput input;
    InputEmulation emulation(input, [](std::chrono::milliseconds) {});
    ReportRouter output(emulation, device);
    InputCommands commands(emulation, output);
    EXPECT_FALSE(output.GamepadAvailable());
    const uint8_t packet[] = {kCmdMouseReport, 0x01, 0x05, 0xFB, 0x00};
    commands.HandleMouseReport(packet, sizeof packet);
    // The same packet now becomes one input event, and the node that did not match stays
    // unwritten.
    EXPECT_EQ(input.Events().size(), 1u);
    EXPECT_THAT(tree.NodeContents("hidraw0"), IsEmpty());
}

}  // namespace
}  // namespace quivan
