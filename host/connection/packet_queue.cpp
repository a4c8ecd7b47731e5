#include "host/connection/packet_queue.h"

#include <cstring>

#include "host/connection/network.h"

namespace quivan {

PacketQueue::PacketQueue(uint32_t capacity, uint32_t element_size, Layout layout)
    : capacity_(capacity), element_size_(element_size) {
    if (layout == Layout::kFlat) {
        size_t bytes = static_cast<size_t>(capacity) * (element_size + kRecordHeader);
        storage_ = std::make_unique<uint8_t[]>(bytes);  // zero-filled
    } else {
        slots_ = std::make_unique<Slot[]>(capacity);
        for (uint32_t i = 0; i < capacity; ++i) {
            slots_[i].allocated_size = element_size;
            slots_[i].buffer = std::make_unique<uint8_t[]>(element_size);
        }
    }
}

PacketQueue::~PacketQueue() = default;

uint8_t* PacketQueue::RecordAt(uint64_t number) const {
    return storage_.get() + (number % capacity_) * (element_size_ + kRecordHeader);
}

bool PacketQueue::ReceiveInto(CNetwork& transport) {
    // The position at write count is never read by the consumer, so no lock is needed until
    // the commit. Only this thread changes write count.
    uint8_t* record = RecordAt(write_count_);
    uint8_t* data = record + kRecordHeader;
    std::memset(data, 0, element_size_);
    int received = 0;
    Ipv4 sender = 0;
    int error = transport.Receive(data, static_cast<int>(element_size_), &received, &sender);
    int32_t length = received;
    std::memcpy(record, &length, 4);
    std::memcpy(record + 4, &sender, 4);
    if (error != 0 || received <= 0)
        return false;

    std::lock_guard lock(lock_);
    ++write_count_;
    if (write_count_ - read_count_ >= capacity_)
        read_count_ = write_count_ - capacity_ + 1;
    return true;
}

std::optional<PacketQueue::Record> PacketQueue::TakeNext(uint8_t* buffer) {
    std::lock_guard lock(lock_);
    if (element_size_ > kTakeBufferSize)
        return std::nullopt;
    if (read_count_ >= write_count_)
        return std::nullopt;
    const uint8_t* record = RecordAt(read_count_);
    Record result{};
    std::memcpy(&result.length, record, 4);
    std::memcpy(&result.sender, record + 4, 4);
    std::memcpy(buffer, record + kRecordHeader, element_size_);
    ++read_count_;
    return result;
}

void PacketQueue::PushFrame(const uint8_t* data, uint32_t length) {
    uint64_t i = write_count_;
    Slot& slot = slots_[i];
    std::lock_guard lock(slot.lock);
    slot.used_length = length;
    if (length > slot.allocated_size) {
        slot.buffer = std::make_unique<uint8_t[]>(length);
        slot.allocated_size = length;
    }
    if (length > 0)
        std::memcpy(slot.buffer.get(), data, length);
    filled_count_.fetch_add(1);
    write_count_ = (i + 1) % capacity_;
}

bool PacketQueue::TakeFrame(const std::function<void(const uint8_t* data, uint32_t length)>& use) {
    uint64_t i = read_count_;
    Slot& slot = slots_[i];
    std::lock_guard lock(slot.lock);
    if (filled_count_.load() == 0 || slot.used_length == 0)
        return false;
    use(slot.buffer.get(), slot.used_length);
    // A producer that lapped the consumer may have pushed more frames than there are slots.
    uint32_t filled = filled_count_.load();
    while (filled > 0 && !filled_count_.compare_exchange_weak(filled, filled - 1)) {
    }
    read_count_ = (i + 1) % capacity_;
    return true;
}

uint64_t PacketQueue::WriteCount() const {
    std::lock_guard lock(lock_);
    return write_count_;
}

uint64_t PacketQueue::ReadCount() const {
    std::lock_guard lock(lock_);
    return read_count_;
}

uint32_t PacketQueue::SlotAllocatedSize(uint32_t slot) const {
    std::lock_guard lock(slots_[slot].lock);
    return slots_[slot].allocated_size;
}

void PacketQueue::SetCountsForTesting(uint64_t value) {
    std::lock_guard lock(lock_);
    write_count_ = read_count_ = value;
}

}  // namespace quivan
