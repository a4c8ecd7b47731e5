/*
 * Runs the producer and consumer sides of the queue from one thread, so each result depends only
 * on the order of calls. ScriptedTransport supplies the datagrams and gives up one entry per
 * ReceiveInto, so each test scripts as many deliveries as it makes receives. The tests look at
 * which records survive, what their bytes hold and how the counters move.
 */
#include "host/connection/packet_queue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "host/connection/fake_links.h"

namespace quivan {
namespace {

TEST(PacketQueue, NineRecordsOnEightKeepTheNewestSeven) {
    PacketQueue queue(8, 1024);
    ScriptedTransport transport;
    // The number goes into both the data and the sender address, so a header paired with the wrong
    // data would show.
    for (uint8_t n = 1; n <= 9; ++n)
        transport.script.push_back({{n, n}, MakeIpv4(10, 0, 0, n)});
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(queue.ReceiveInto(transport));

    uint8_t buffer[1024];
    // The eighth and ninth commits each drop the oldest record, 1 and then 2, so reading starts at
    // 3.
    for (uint8_t expected = 3; expected <= 9; ++expected) {
        auto record = queue.TakeNext(buffer);
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(buffer[0], expected);
        EXPECT_EQ(record->length, 2);
        EXPECT_EQ(record->sender, MakeIpv4(10, 0, 0, expected));
    }
    EXPECT_FALSE(queue.TakeNext(buffer).has_value());
}

TEST(PacketQueue, FailedOrEmptyReceiveCommitsNothing) {
    PacketQueue queue(8, 1024);
    ScriptedTransport transport;
    transport.script.push_back({{}, 0, 0});     // delivered nothing
    transport.script.push_back({{1}, 0, 104});  // socket error
    // The first receive reports no error and is refused for its zero count; the second is refused
    // for its error, although its entry holds a byte.
    EXPECT_FALSE(queue.ReceiveInto(transport));
    EXPECT_FALSE(queue.ReceiveInto(transport));
    EXPECT_EQ(queue.WriteCount(), 0u);
    EXPECT_EQ(queue.ReadCount(), 0u);
    uint8_t buffer[1024];
    EXPECT_FALSE(queue.TakeNext(buffer).has_value());
}

TEST(PacketQueue, ShortRecordComesBackWithZeroTail) {
    PacketQueue queue(8, 1024);
    ScriptedTransport transport;
    // Fill the same position with a long record first, so a stale tail would show.
    std::vector<uint8_t> long_record(1024, 0xAA);
    for (int i = 0; i < 8; ++i)
        transport.script.push_back({long_record, 1});
    // The ninth record has number 8, and 8 % 8 puts it at position 0, over a record full of 0xAA.
    transport.script.push_back({std::vector<uint8_t>(10, 0x55), 1});
    uint8_t buffer[1024];
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(queue.ReceiveInto(transport));
        // Taking each record at once keeps the queue from dropping any.
        ASSERT_TRUE(queue.TakeNext(buffer).has_value());
    }
    ASSERT_TRUE(queue.ReceiveInto(transport));  // lands on position 0 again
    // Bytes that TakeNext failed to write would stay 0xEE, which matches neither expected value.
    std::memset(buffer, 0xEE, sizeof buffer);
    auto record = queue.TakeNext(buffer);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->length, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(buffer[i], 0x55);
    for (int i = 10; i < 1024; ++i)
        ASSERT_EQ(buffer[i], 0) << i;
}

TEST(PacketQueue, CountersRunPastTwoToTheThirtyTwo) {
    PacketQueue queue(8, 1024);
    // Three records use up the numbers below 2^32 and the fourth has number 2^32 itself; a 32-bit
    // counter would be back at 0 there.
    const uint64_t start = (uint64_t{1} << 32) - 3;
    queue.SetCountsForTesting(start);
    ScriptedTransport transport;
    for (uint8_t n = 0; n < 6; ++n)
        transport.script.push_back({{n}, 1});
    uint8_t buffer[1024];
    for (uint8_t n = 0; n < 6; ++n) {
        ASSERT_TRUE(queue.ReceiveInto(transport));
        auto record = queue.TakeNext(buffer);
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(buffer[0], n);
        // Each commit must make exactly one record readable, also at the crossing.
        EXPECT_FALSE(queue.TakeNext(buffer).has_value());
    }
    EXPECT_EQ(queue.WriteCount(), start + 6);
    EXPECT_EQ(queue.ReadCount(), start + 6);
}

TEST(PacketQueue, RecordsLargerThanTheConsumerBufferAreNeverRead) {
    PacketQueue queue(2, 2048);
    ScriptedTransport transport;
    transport.script.push_back({{1, 2, 3}, 1});
    // The receive still succeeds with 2048-byte elements; it is the take that refuses, as its
    // buffer holds 1024.
    ASSERT_TRUE(queue.ReceiveInto(transport));
    uint8_t buffer[1024];
    EXPECT_FALSE(queue.TakeNext(buffer).has_value());
}

}  // namespace
}  // namespace quivan
