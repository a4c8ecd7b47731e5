/*
 * Packs listing entries into fixed 548-byte records and unpacks them, and does the same for the
 * count in front. Drives and folder entries take the same path: each offset is written whatever
 * the kind, and the meaning is left to the user of the entry. Integers are big-endian but name
 * units little-endian, hence the two sets of helpers.
 */
#include "protocol/listing_record.h"

#include <algorithm>

#include "base/byte_order.h"

namespace quivan {

namespace {
constexpr size_t kKindOffset = 0;
constexpr size_t kTypeOrAttributesOffset = 4;
constexpr size_t kCreationOffset = 8;
constexpr size_t kAccessOffset = 12;
constexpr size_t kWriteOffset = 16;
constexpr size_t kHighOrFreeOffset = 20;
constexpr size_t kLowOrTotalOffset = 24;
constexpr size_t kNameOffset = 28;
constexpr size_t kNameUnits = (kListingRecordSize - kNameOffset) / 2;  // 260, with the zero
}  // namespace

ListingRecord SerializeListingRecord(const ListingEntry& entry) {
    // The zero fill supplies the name's terminator and padding; nothing below writes them.
    ListingRecord record{};
    WriteBE32(record.data() + kKindOffset, entry.kind);
    WriteBE32(record.data() + kTypeOrAttributesOffset, entry.type_or_attributes);
    WriteBE32(record.data() + kCreationOffset, entry.creation_time);
    WriteBE32(record.data() + kAccessOffset, entry.access_time);
    WriteBE32(record.data() + kWriteOffset, entry.write_time);
    WriteBE32(record.data() + kHighOrFreeOffset, entry.high_or_free);
    WriteBE32(record.data() + kLowOrTotalOffset, entry.low_or_total);
    // One unit is held back for the terminator: 300 units are cut to 259, filling bytes 28 to 545.
    const size_t count = std::min(entry.name.size(), kNameUnits - 1);
    for (size_t i = 0; i < count; ++i)
        WriteLE16(record.data() + kNameOffset + 2 * i, static_cast<uint16_t>(entry.name[i]));
    return record;
}

ListingEntry ParseListingRecord(const uint8_t* record) {
    ListingEntry entry;
    entry.kind = ReadBE32(record + kKindOffset);
    entry.type_or_attributes = ReadBE32(record + kTypeOrAttributesOffset);
    entry.creation_time = ReadBE32(record + kCreationOffset);
    entry.access_time = ReadBE32(record + kAccessOffset);
    entry.write_time = ReadBE32(record + kWriteOffset);
    entry.high_or_free = ReadBE32(record + kHighOrFreeOffset);
    entry.low_or_total = ReadBE32(record + kLowOrTotalOffset);
    // The bound ends the read at byte 547 even when the field has no zero unit; record must point
    // to all 548 bytes.
    for (size_t i = 0; i < kNameUnits; ++i) {
        const char16_t unit = static_cast<char16_t>(ReadLE16(record + kNameOffset + 2 * i));
        if (unit == 0)
            break;
        entry.name += unit;
    }
    return entry;
}

std::array<uint8_t, kListCountSize> SerializeListCount(uint32_t count) {
    std::array<uint8_t, kListCountSize> bytes;
    WriteBE32(bytes.data(), count);
    return bytes;
}

uint32_t ParseListCount(const uint8_t* bytes) {
    return ReadBE32(bytes);
}

}  // namespace quivan
