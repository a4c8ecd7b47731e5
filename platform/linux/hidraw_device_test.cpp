#include "platform/linux/hidraw_device.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/linux/hidraw_test_tree.h"

namespace quivan {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr HidDeviceIdentity kWanted = {0xBEEF, 0xFEED, 0xFF00, 0x0001};

TEST(TopLevelCollectionsTest, ReadsTheUsageOfEachOutermostCollection) {
    // Keyboard, then a mouse with a nested physical collection, then a vendor collection.
    const std::vector<uint8_t> descriptor = {
        0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x81, 0x02,
        0xC0,  // keyboard
        0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x81, 0x02,
        0xC0, 0xC0,                                                              // mouse
        0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x09, 0x02, 0x91, 0x02, 0xC0,  // vendor
    };
    EXPECT_THAT(TopLevelCollections(descriptor),
                ElementsAre(HidCollectionUsage{0x01, 0x06}, HidCollectionUsage{0x01, 0x02},
                            HidCollectionUsage{0xFF00, 0x01}));
}

TEST(TopLevelCollectionsTest, HandlesExtendedUsagesPushPopAndLongItems) {
    const std::vector<uint8_t> descriptor = {
        0x05, 0x01,                    // usage page 1
        0xA4,                          // push
        0x06, 0x00, 0xFF,              // usage page FF00
        0xB4,                          // pop: page 1 again
        0xFE, 0x02, 0x10, 0xAA, 0xBB,  // long item, skipped
        0x0B, 0x01, 0x00, 0x00, 0xFF,  // extended usage FF00:0001
        0xA1, 0x01, 0xC0,              //
        0x09, 0x05, 0xA1, 0x01, 0xC0,  // gamepad on page 1
    };
    EXPECT_THAT(TopLevelCollections(descriptor),
                ElementsAre(HidCollectionUsage{0xFF00, 0x01}, HidCollectionUsage{0x01, 0x05}));
}

TEST(TopLevelCollectionsTest, StopsAtATruncatedItem) {
    EXPECT_THAT(TopLevelCollections(std::vector<uint8_t>{0x06, 0x00}), IsEmpty());
    EXPECT_THAT(TopLevelCollections(std::vector<uint8_t>{0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xA1,
                                                         0x00, 0xC0, 0xFE, 0x05, 0x00}),
                ElementsAre(HidCollectionUsage{0x01, 0x02}));
    EXPECT_THAT(TopLevelCollections(std::vector<uint8_t>{0x07, 0x01, 0x00}), IsEmpty());
    EXPECT_THAT(TopLevelCollections(std::vector<uint8_t>{}), IsEmpty());
}

TEST(ParseHidIdTest, ReadsVendorAndProductFromTheUevent) {
    uint16_t vendor = 0;
    uint16_t product = 0;
    ASSERT_TRUE(ParseHidId("DRIVER=hid-generic\nHID_ID=0003:0000BEEF:0000FEED\n", vendor, product));
    EXPECT_EQ(vendor, 0xBEEF);
    EXPECT_EQ(product, 0xFEED);
    EXPECT_FALSE(ParseHidId("DRIVER=hid-generic\nHID_NAME=x\n", vendor, product));
    EXPECT_FALSE(ParseHidId("HID_ID=0003:BEEF\n", vendor, product));
    EXPECT_FALSE(ParseHidId("HID_ID=0003:0001BEEF:0000FEED\n", vendor, product));
}

TEST(HidrawPortTest, OpensTheFirstDeviceMatchingIdsAndVendorCollection) {
    HidrawTestTree tree;
    tree.Add("hidraw0", 0x046D, 0xC52B, OneCollectionDescriptor(0xFF00, 0x01));  // other ids
    tree.Add("hidraw1", 0xBEEF, 0xFEED, OneCollectionDescriptor(0x01, 0x06));    // keyboard
    tree.Add("hidraw2", 0xBEEF, 0xFEED, OneCollectionDescriptor(0xFF00, 0x02));  // usage 2
    tree.Add("hidraw3", 0xBEEF, 0xFEEE, OneCollectionDescriptor(0xFF00, 0x01));  // product
    tree.Add("hidraw10", 0xBEEF, 0xFEED, OneCollectionDescriptor(0xFF00, 0x01));
    tree.Add("hidraw9", 0xBEEF, 0xFEED, OneCollectionDescriptor(0xFF00, 0x01));

    HidrawPort port(tree.sys(), tree.dev());
    auto device = port.OpenDevice(kWanted);
    ASSERT_NE(device, nullptr);
    const uint8_t report[65] = {0x10, 0x05, 0x01, 0x01, 0x05, 0xFB, 0x00};
    EXPECT_TRUE(device->WriteReport(report, sizeof report));
    EXPECT_TRUE(device->WriteReport(report, sizeof report));

    // hidraw9 is the first match by number; each report is one 65-byte write.
    EXPECT_EQ(tree.NodeContents("hidraw9").size(), 130u);
    EXPECT_THAT(tree.NodeContents("hidraw10"), IsEmpty());
    for (const char* other : {"hidraw0", "hidraw1", "hidraw2", "hidraw3"}) {
        EXPECT_THAT(tree.NodeContents(other), IsEmpty()) << other;
    }
}

TEST(HidrawPortTest, WithoutAMatchOrItsNodeThereIsNoDevice) {
    HidrawTestTree tree;
    HidrawPort port(tree.sys(), tree.dev());
    EXPECT_EQ(port.OpenDevice(kWanted), nullptr);

    tree.Add("hidraw0", 0xBEEF, 0xFEED, OneCollectionDescriptor(0x0C, 0x01));
    tree.Add("hidraw1", 0xBEEF, 0xFEED, OneCollectionDescriptor(0xFF00, 0x01), false);
    EXPECT_EQ(port.OpenDevice(kWanted), nullptr);

    HidrawPort missing(tree.sys() + "/absent", tree.dev());
    EXPECT_EQ(missing.OpenDevice(kWanted), nullptr);
}

}  // namespace
}  // namespace quivan
