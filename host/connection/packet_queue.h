// PacketQueue: carries received data from one producing thread to one consuming thread.
//
// Flat layout: a ring of fixed records (length, sender address, data) in one block; the
// producer receives straight into the free record and commits under the lock; when the
// consumer falls behind the oldest unread records are dropped, keeping capacity - 1 unread.
// Slotted layout: a ring of slots, each with its own lock and a buffer that grows to fit the
// largest frame put into it; a producer that laps the consumer overwrites unread frames.
//
// The queue owns no event: the producer signals the consumer's event after each commit.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/ipv4.h"

namespace quivan {

class CNetwork;

class PacketQueue {
public:
    enum class Layout { kFlat, kSlotted };
    // The consumer's buffer size of TakeNext.
    static constexpr uint32_t kTakeBufferSize = 1024;

    struct Record {
        int32_t length;
        Ipv4 sender;
    };

    PacketQueue(uint32_t capacity, uint32_t element_size, Layout layout);
    ~PacketQueue();
    PacketQueue(const PacketQueue&) = delete;
    PacketQueue& operator=(const PacketQueue&) = delete;

    // Flat, producer: receives one record from the transport into the free position and
    // commits it. False when the receive failed or delivered nothing (nothing committed).
    bool ReceiveInto(CNetwork& transport);
    // Flat, consumer: copies the oldest unread record's element-size data bytes into buffer
    // (kTakeBufferSize bytes) and returns its length and sender; nothing when empty.
    std::optional<Record> TakeNext(uint8_t* buffer);

    // Slotted, producer: copies one frame into the next slot.
    void PushFrame(const uint8_t* data, uint32_t length);
    // Slotted, consumer: hands the oldest filled slot's bytes to use while holding that
    // slot's lock. False when empty.
    bool TakeFrame(const std::function<void(const uint8_t* data, uint32_t length)>& use);

    uint64_t WriteCount() const;
    uint64_t ReadCount() const;
    // Slot buffer size (slotted), for inspection.
    uint32_t SlotAllocatedSize(uint32_t slot) const;
    // Starts both counters at value, as if that many records had been committed and read.
    void SetCountsForTesting(uint64_t value);

private:
    struct Slot {
        std::mutex lock;
        uint32_t used_length = 0;
        uint32_t allocated_size = 0;
        std::unique_ptr<uint8_t[]> buffer;
    };

    static constexpr uint32_t kRecordHeader = 8;
    uint8_t* RecordAt(uint64_t number) const;

    uint64_t write_count_ = 0;
    uint64_t read_count_ = 0;
    std::unique_ptr<uint8_t[]> storage_;
    const uint32_t capacity_;
    const uint32_t element_size_;
    std::atomic<uint32_t> filled_count_{0};
    mutable std::mutex lock_;
    std::unique_ptr<Slot[]> slots_;
};

}  // namespace quivan
