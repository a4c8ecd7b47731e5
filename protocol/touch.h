// Touch: the 16-byte contact record and the touch command that carries them (back channel 10,
// main link 20): byte 1 the contact count c, then c records from byte 2.
//
// Contact record, four big-endian 32-bit fields: pointer identifier, pointer flags (the
// POINTER_FLAG_ bits of the system's touch injection, passed through), x and y as
// single-precision fractions of the screen's width and height (0.0 left or top edge, 1.0 right
// or bottom edge).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quivan {

inline constexpr size_t kContactRecordSize = 16;
// The most contacts one touch command hands on (touch injection is set up for as many).
inline constexpr int kMaxTouchContacts = 20;

// Pointer flags a phone sets in its contacts.
inline constexpr uint32_t kPointerFlagInRange = 0x00000002;
inline constexpr uint32_t kPointerFlagInContact = 0x00000004;
inline constexpr uint32_t kPointerFlagDown = 0x00010000;
inline constexpr uint32_t kPointerFlagUpdate = 0x00020000;
inline constexpr uint32_t kPointerFlagUp = 0x00040000;

struct ContactRecord {
    uint32_t pointer_id = 0;
    uint32_t pointer_flags = 0;
    float x = 0;  // 0.0 left edge, 1.0 right edge
    float y = 0;  // 0.0 top, 1.0 bottom
};

ContactRecord ParseContactRecord(const uint8_t* record);
void SerializeContactRecord(const ContactRecord& contact, uint8_t* record);

// The contacts of a touch command (packet: the whole command, byte 0 its code; length: the
// bytes that arrived) that can be used: the count of byte 1, but no more than
// kMaxTouchContacts and no more than the whole records that arrived.
struct TouchContacts {
    const uint8_t* records = nullptr;  // the first record
    int count = 0;
};
TouchContacts UsableTouchContacts(const uint8_t* packet, int length);

// A touch command (code 10 or 20) with its contacts.
std::vector<uint8_t> SerializeTouchCommand(uint8_t code, std::span<const ContactRecord> contacts);

}  // namespace quivan
