/*
 * Pins the touch format to literal bytes in both directions and then probes how many contacts a
 * received command yields. The last test matters most for safety: it sets the claimed count, the
 * records supplied and the bytes cut off independently, so each limit in UsableTouchContacts gets
 * to be the deciding one.
 */
#include "protocol/touch.h"

#include <gtest/gtest.h>

#include "protocol/command_codes.h"
#include "protocol/wire_test_support.h"

namespace quivan {
namespace {

TEST(ContactRecord, FieldByField) {
    ContactRecord contact;
    contact.pointer_id = 0x01020304;
    contact.pointer_flags = kPointerFlagDown | kPointerFlagInRange | kPointerFlagInContact;
    // Both fractions are exact in binary, so the parsed values can be compared with plain equality
    // below.
    contact.x = 0.5f;
    contact.y = 0.25f;
    uint8_t record[kContactRecordSize];
    SerializeContactRecord(contact, record);
    EXPECT_EQ(std::vector<uint8_t>(record, record + kContactRecordSize),
              Spell({
                  Be32(0x01020304),  // pointer id
                  Be32(0x00010006),  // pointer flags: down, in range, in contact
                  Be32(0x3F000000),  // x: 0.5f
                  Be32(0x3E800000),  // y: 0.25f
              }));
    const ContactRecord parsed = ParseContactRecord(record);
    EXPECT_EQ(parsed.pointer_id, 0x01020304u);
    EXPECT_EQ(parsed.pointer_flags, 0x00010006u);
    EXPECT_EQ(parsed.x, 0.5f);
    EXPECT_EQ(parsed.y, 0.25f);
}

TEST(TouchCommand, FieldByField) {
    // The coordinates sit on opposite corners, so swapping x and y would change the expected
    // bytes.
    const ContactRecord contacts[] = {{1, kPointerFlagUp, 1.0f, 0.0f},
                                      {2, kPointerFlagUpdate, 0.0f, 1.0f}};
    const std::vector<uint8_t> packet = SerializeTouchCommand(kCmdTouch, contacts);
    EXPECT_EQ(packet, Spell({
                          {20},              // command: touch
                          {2},               // contact count
                          Be32(1),           // first contact: pointer id
                          Be32(0x00040000),  // pointer flags: up
                          Be32(0x3F800000),  // x: 1.0f
                          Be32(0),           // y: 0.0f
                          Be32(2),           // second contact: pointer id
                          Be32(0x00020000),  // pointer flags: update
                          Be32(0),           // x
                          Be32(0x3F800000),  // y
                      }));
    const TouchContacts usable =
        UsableTouchContacts(packet.data(), static_cast<int>(packet.size()));
    EXPECT_EQ(usable.count, 2);
    // The records are not copied: the pointer is the packet's own third byte.
    EXPECT_EQ(usable.records, packet.data() + 2);
}

TEST(TouchCommand, OnlyTheContactsPresentAndAtMostTwentyAreUsable) {
    struct Case {
        int count;
        int records;
        int cut;  // bytes removed from the end
        int usable;
    };
    // Case{1, 1, 1, 0} leaves 17 bytes, one short of a whole record, so nothing is usable. Case{3,
    // 3, 16, 2} loses exactly one record: 50 - 16 = 34 bytes hold two. Case{21, 21, 0, 20} meets
    // the contact limit, and Case{255, 1, 0, 1} shows that the count byte is read as unsigned and
    // then bounded by what arrived.
    for (const Case& c : {Case{0, 1, 0, 0}, Case{2, 1, 0, 1}, Case{1, 1, 1, 0}, Case{21, 21, 0, 20},
                          Case{255, 1, 0, 1}, Case{20, 20, 0, 20}, Case{3, 3, 16, 2}}) {
        std::vector<uint8_t> packet(2 + 16 * static_cast<size_t>(c.records), 0);
        packet[0] = kCmdTouch;
        packet[1] = static_cast<uint8_t>(c.count);
        const int length = static_cast<int>(packet.size()) - c.cut;
        EXPECT_EQ(UsableTouchContacts(packet.data(), length).count, c.usable)
            << c.count << " " << c.records << " " << c.cut;
    }
    // A command of one byte ends before its count byte, which must therefore not be read.
    const uint8_t bare[] = {kCmdTouch};
    EXPECT_EQ(UsableTouchContacts(bare, 1).count, 0);
    EXPECT_EQ(UsableTouchContacts(nullptr, 0).count, 0);
}

}  // namespace
}  // namespace quivan
