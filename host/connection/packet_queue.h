// PacketQueue: carries received packets from one producing thread to one consuming thread, as
// a ring of fixed records (length, sender address, data) in one block. The producer receives
// straight into the free record and commits under the lock; when the consumer falls behind,
// the oldest unread records are dropped, keeping capacity - 1 unread.
//
// The queue owns no event: the producer signals the consumer's event after each commit
// (ConsumeQueue is the consumer's side).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "base/ipv4.h"

namespace quivan {

class PhoneLink;

class PacketQueue {
public:
    // The consumer's buffer size of TakeNext.
    static constexpr uint32_t kTakeBufferSize = 1024;

    struct Record {
        int32_t length;
        Ipv4 sender;
    };

    PacketQueue(uint32_t capacity, uint32_t element_size);
    ~PacketQueue();
    PacketQueue(const PacketQueue&) = delete;
    PacketQueue& operator=(const PacketQueue&) = delete;

    // Producer: receives one record from the transport into the free position and commits it.
    // False when the receive failed or delivered nothing (nothing committed).
    bool ReceiveInto(PhoneLink& transport);
    // Consumer: copies the oldest unread record's element-size data bytes into buffer
    // (kTakeBufferSize bytes) and returns its length and sender; nothing when empty.
    std::optional<Record> TakeNext(uint8_t* buffer);

    // How many records were committed and read so far.
    uint64_t WriteCount() const;
    uint64_t ReadCount() const;
    // Starts both counters at value, as if that many records had been committed and read.
    void SetCountsForTesting(uint64_t value);

private:
    static constexpr uint32_t kRecordHeader = 8;
    uint8_t* RecordAt(uint64_t number) const;

    const uint32_t capacity_;
    const uint32_t element_size_;
    std::unique_ptr<uint8_t[]> storage_;
    mutable std::mutex lock_;
    uint64_t write_count_ = 0;
    uint64_t read_count_ = 0;
};

}  // namespace quivan
