/*
 * Moves frames through a ring of slots by copying them in and lending them out. A slot's lock
 * guards its bytes and sizes, while the shared atomic count tells the consumer whether frames are
 * waiting. Each side advances its own index, so the indexes need no lock as long as there is one
 * thread per side.
 */
#include "host/connection/frame_queue.h"

#include <cstring>

namespace quivan {

FrameQueue::FrameQueue(uint32_t capacity, uint32_t initial_size)
    : capacity_(capacity), slots_(std::make_unique<Slot[]>(capacity)) {
    for (uint32_t i = 0; i < capacity; ++i) {
        slots_[i].allocated_size = initial_size;
        slots_[i].buffer = std::make_unique<uint8_t[]>(initial_size);
    }
}

FrameQueue::~FrameQueue() = default;

void FrameQueue::PushFrame(const uint8_t* data, uint32_t length) {
    Slot& slot = slots_[write_slot_];
    std::lock_guard lock(slot.lock);
    slot.used_length = length;
    // The old contents are about to be replaced, so they are not copied over; a buffer never
    // shrinks.
    if (length > slot.allocated_size) {
        slot.buffer = std::make_unique<uint8_t[]>(length);
        slot.allocated_size = length;
    }
    if (length > 0)
        std::memcpy(slot.buffer.get(), data, length);
    filled_count_.fetch_add(1);
    write_slot_ = (write_slot_ + 1) % capacity_;
}

bool FrameQueue::TakeFrame(const std::function<void(const uint8_t* data, uint32_t length)>& use) {
    Slot& slot = slots_[read_slot_];
    std::lock_guard lock(slot.lock);
    if (filled_count_.load() == 0 || slot.used_length == 0)
        return false;
    // The pointer is valid only during this call, and a producer that comes round to this slot
    // waits until use returns.
    use(slot.buffer.get(), slot.used_length);
    // A producer that lapped the consumer may have pushed more frames than there are slots.
    uint32_t filled = filled_count_.load();
    // A failed exchange reloads filled, so a push that lands in between is not lost from the
    // count.
    while (filled > 0 && !filled_count_.compare_exchange_weak(filled, filled - 1)) {
    }
    read_slot_ = (read_slot_ + 1) % capacity_;
    return true;
}

uint32_t FrameQueue::SlotAllocatedSize(uint32_t slot) const {
    std::lock_guard lock(slots_[slot].lock);
    return slots_[slot].allocated_size;
}

}  // namespace quivan
