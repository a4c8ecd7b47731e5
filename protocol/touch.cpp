/*
 * Reads and writes touch commands: a code byte, a count byte and 16-byte contact records. On
 * receipt, UsableTouchContacts bounds the count first, and ParseContactRecord then decodes one
 * record at a time without a length of its own.
 */
#include "protocol/touch.h"

#include <algorithm>
#include <bit>

#include "base/byte_order.h"
#include "protocol/command_packet.h"

namespace quivan {

namespace {
constexpr size_t kCountOffset = 1;
constexpr size_t kRecordsOffset = 2;
constexpr size_t kIdOffset = 0;
constexpr size_t kFlagsOffset = 4;
constexpr size_t kXOffset = 8;
constexpr size_t kYOffset = 12;
}  // namespace

ContactRecord ParseContactRecord(const uint8_t* record) {
    ContactRecord contact;
    contact.pointer_id = ReadBE32(record + kIdOffset);
    contact.pointer_flags = ReadBE32(record + kFlagsOffset);
    // The wire word holds the float's bit pattern, so it is reinterpreted, not converted:
    // 0x3F000000 becomes 0.5.
    contact.x = std::bit_cast<float>(ReadBE32(record + kXOffset));
    contact.y = std::bit_cast<float>(ReadBE32(record + kYOffset));
    return contact;
}

void SerializeContactRecord(const ContactRecord& contact, uint8_t* record) {
    WriteBE32(record + kIdOffset, contact.pointer_id);
    WriteBE32(record + kFlagsOffset, contact.pointer_flags);
    WriteBE32(record + kXOffset, std::bit_cast<uint32_t>(contact.x));
    WriteBE32(record + kYOffset, std::bit_cast<uint32_t>(contact.y));
}

TouchContacts UsableTouchContacts(const uint8_t* packet, int length) {
    length = std::min(length, CommandPacket::kSize);
    // The cast keeps the comparison signed, so a negative length is refused here instead of
    // turning into a huge unsigned value.
    if (packet == nullptr || length < static_cast<int>(kRecordsOffset))
        return {};
    // The division drops a partial last record: 33 bytes give (33 - 2) / 16 = 1.
    const int present =
        (length - static_cast<int>(kRecordsOffset)) / static_cast<int>(kContactRecordSize);
    const int count =
        std::min({static_cast<int>(packet[kCountOffset]), kMaxTouchContacts, present});
    if (count < 1)
        return {};
    // The result points into the packet, so it is valid only as long as the packet's bytes are.
    return {packet + kRecordsOffset, count};
}

std::vector<uint8_t> SerializeTouchCommand(uint8_t code, std::span<const ContactRecord> contacts) {
    std::vector<uint8_t> packet(kRecordsOffset + contacts.size() * kContactRecordSize, 0);
    packet[0] = code;
    packet[kCountOffset] = static_cast<uint8_t>(contacts.size());
    for (size_t i = 0; i < contacts.size(); ++i)
        SerializeContactRecord(contacts[i],
                               packet.data() + kRecordsOffset + i * kContactRecordSize);
    return packet;
}

}  // namespace quivan
