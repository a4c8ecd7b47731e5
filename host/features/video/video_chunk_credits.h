// The free slots of the video chunk queue. The phone's chunks may cut its H.264 stream
// anywhere, so a chunk overwritten before the decoder took it would leave a hole in the
// stream (parameter sets lost, pictures broken until the next key picture). The receive
// thread therefore takes a slot before it queues a chunk and waits while all are unread; the
// decoder gives the slot back once it has decoded the chunk. A waiting receive thread holds
// back the phone through the connection's flow control.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace quivan {

class VideoChunkCredits {
public:
    explicit VideoChunkCredits(uint32_t slots) : free_(slots) {}

    // Waits for a free slot and takes it; false once closed.
    bool Acquire() {
        std::unique_lock lock(lock_);
        changed_.wait(lock, [this] { return closed_ || free_ > 0; });
        if (closed_)
            return false;
        --free_;
        return true;
    }
    // The decoder is done with a chunk.
    void Release() {
        std::lock_guard lock(lock_);
        ++free_;
        changed_.notify_all();
    }
    // Ends every wait, now and later.
    void Close() {
        std::lock_guard lock(lock_);
        closed_ = true;
        changed_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    uint32_t free_;
    bool closed_ = false;
};

}  // namespace quivan
