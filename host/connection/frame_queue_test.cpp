/*
 * Checks how slot buffers grow and that an empty take leaves the slot usable. One thread plays
 * producer and consumer in turn, so the slot each call lands on is known beforehand.
 */
#include "host/connection/frame_queue.h"

#include <gtest/gtest.h>

#include <vector>

namespace quivan {
namespace {

TEST(FrameQueue, SlotGrowsToTheLargestFrameAndIsReused) {
    FrameQueue queue(3, 1024000);
    std::vector<uint8_t> big(2000000, 7);
    std::vector<uint8_t> smaller(1500000, 9);
    queue.PushFrame(big.data(), static_cast<uint32_t>(big.size()));
    // 2000000 bytes exceed the initial 1024000, so slot 0 gets a new buffer of exactly the frame's
    // size.
    EXPECT_EQ(queue.SlotAllocatedSize(0), 2000000u);
    uint32_t seen = 0;
    ASSERT_TRUE(queue.TakeFrame([&](const uint8_t* data, uint32_t length) {
        seen = length;
        EXPECT_EQ(data[length - 1], 7);
    }));
    EXPECT_EQ(seen, 2000000u);
    // Go round to slot 0 again.
    queue.PushFrame(smaller.data(), 10);
    // These two pushes fill slots 1 and 2, so the next one after them lands on slot 0.
    queue.PushFrame(smaller.data(), 10);
    ASSERT_TRUE(queue.TakeFrame([](const uint8_t*, uint32_t) {}));
    ASSERT_TRUE(queue.TakeFrame([](const uint8_t*, uint32_t) {}));
    queue.PushFrame(smaller.data(), static_cast<uint32_t>(smaller.size()));
    // 1500000 bytes fit the grown buffer, which is kept; the consumer must still see the new
    // frame's length.
    EXPECT_EQ(queue.SlotAllocatedSize(0), 2000000u);
    ASSERT_TRUE(queue.TakeFrame([&](const uint8_t* data, uint32_t length) {
        EXPECT_EQ(length, 1500000u);
        EXPECT_EQ(data[0], 9);
    }));
    // Growth is per slot: slot 1 took only ten bytes.
    EXPECT_EQ(queue.SlotAllocatedSize(1), 1024000u);
}

TEST(FrameQueue, EmptyQueueReleasesTheSlotLock) {
    FrameQueue queue(3, 16);
    EXPECT_FALSE(queue.TakeFrame([](const uint8_t*, uint32_t) { FAIL(); }));
    // The producer can still fill the slot the consumer looked at.
    const uint8_t frame[] = {1, 2, 3};
    queue.PushFrame(frame, 3);
    EXPECT_TRUE(queue.TakeFrame([](const uint8_t* data, uint32_t length) {
        EXPECT_EQ(length, 3u);
        EXPECT_EQ(data[2], 3);
    }));
}

}  // namespace
}  // namespace quivan
