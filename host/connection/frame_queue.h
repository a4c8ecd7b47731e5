// FrameQueue: carries whole frames (the video chunks) from one producing thread to one
// consuming thread, as a ring of slots, each with its own lock and a buffer that grows to fit
// the largest frame put into it. A producer that laps the consumer overwrites unread frames.
// The producer alone moves the write slot, the consumer alone the read slot.
//
// The queue owns no event: the producer signals the consumer after each frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace quivan {

class FrameQueue {
public:
    // capacity slots of initial_size bytes each.
    FrameQueue(uint32_t capacity, uint32_t initial_size);
    ~FrameQueue();
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    // Producer: copies one frame into the next slot.
    void PushFrame(const uint8_t* data, uint32_t length);
    // Consumer: hands the oldest filled slot's bytes to use while holding that slot's lock.
    // False when empty.
    bool TakeFrame(const std::function<void(const uint8_t* data, uint32_t length)>& use);

    // A slot's buffer size, for inspection.
    uint32_t SlotAllocatedSize(uint32_t slot) const;

private:
    struct Slot {
        std::mutex lock;
        uint32_t used_length = 0;
        uint32_t allocated_size = 0;
        std::unique_ptr<uint8_t[]> buffer;
    };

    const uint32_t capacity_;
    std::unique_ptr<Slot[]> slots_;
    std::atomic<uint32_t> filled_count_{0};
    uint32_t write_slot_ = 0;  // the producer's
    uint32_t read_slot_ = 0;   // the consumer's
};

}  // namespace quivan
