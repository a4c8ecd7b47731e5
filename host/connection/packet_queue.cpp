/*
 * Keeps packets in a ring addressed by two 64-bit counters, where a record's number modulo the
 * capacity gives its position. The producer fills the record at the write count unlocked, then
 * publishes it by raising the count under the lock. The unread count stays below the capacity, so
 * the record being filled is never one the consumer may read.
 */
#include "host/connection/packet_queue.h"

#include <cstring>

#include "host/connection/phone_link.h"

namespace quivan {

PacketQueue::PacketQueue(uint32_t capacity, uint32_t element_size)
    : capacity_(capacity),
      element_size_(element_size),
      storage_(std::make_unique<uint8_t[]>(static_cast<size_t>(capacity) *
                                           (element_size + kRecordHeader))) {}  // zero-filled

PacketQueue::~PacketQueue() = default;

uint8_t* PacketQueue::RecordAt(uint64_t number) const {
    return storage_.get() + (number % capacity_) * (element_size_ + kRecordHeader);
}

bool PacketQueue::ReceiveInto(PhoneLink& transport) {
    // The position at write count is never read by the consumer, so no lock is needed until
    // the commit. Only this thread changes write count.
    uint8_t* record = RecordAt(write_count_);
    uint8_t* data = record + kRecordHeader;
    // Clears what an earlier round left, because TakeNext copies the whole element and not just
    // the received bytes.
    std::memset(data, 0, element_size_);
    int received = 0;
    Ipv4 sender = 0;
    int error = transport.Receive(data, static_cast<int>(element_size_), &received, &sender);
    int32_t length = received;
    // A failed receive also leaves its header here, but the count stays put, so the next receive
    // overwrites it unread.
    std::memcpy(record, &length, 4);
    std::memcpy(record + 4, &sender, 4);
    if (error != 0 || received <= 0)
        return false;

    std::lock_guard lock(lock_);
    ++write_count_;
    // With capacity 8 and nothing read, the eighth commit moves the read count to 1 and the ninth
    // to 2, leaving records 2 to 8 unread.
    if (write_count_ - read_count_ >= capacity_)
        read_count_ = write_count_ - capacity_ + 1;
    return true;
}

std::optional<PacketQueue::Record> PacketQueue::TakeNext(uint8_t* buffer) {
    std::lock_guard lock(lock_);
    // A larger element would overrun the caller's buffer.
    if (element_size_ > kTakeBufferSize)
        return std::nullopt;
    if (read_count_ >= write_count_)
        return std::nullopt;
    const uint8_t* record = RecordAt(read_count_);
    Record result{};
    std::memcpy(&result.length, record, 4);
    std::memcpy(&result.sender, record + 4, 4);
    // Copied under the lock, as the producer could otherwise drop this record and reuse its
    // position.
    std::memcpy(buffer, record + kRecordHeader, element_size_);
    ++read_count_;
    return result;
}

uint64_t PacketQueue::WriteCount() const {
    std::lock_guard lock(lock_);
    return write_count_;
}

uint64_t PacketQueue::ReadCount() const {
    std::lock_guard lock(lock_);
    return read_count_;
}

void PacketQueue::SetCountsForTesting(uint64_t value) {
    std::lock_guard lock(lock_);
    write_count_ = read_count_ = value;
}

}  // namespace quivan
