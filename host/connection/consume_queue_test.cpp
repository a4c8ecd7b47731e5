/*
 * Drives the consumer loop with scripted records, first on the test's own thread, then on a second
 * one that has to sleep and be woken. Produce commits and signals as a producer would, Record
 * serves as the handler, and Handled lets the test watch progress while the consumer runs.
 */
#include "host/connection/consume_queue.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "host/connection/fake_links.h"
#include "testing/eventually.h"

namespace quivan {
namespace {

using testing::Eventually;

class ConsumeQueueTest : public ::testing::Test {
protected:
    // Commits one record of code from sender and sets the consumer's event, as a producer does.
    void Produce(uint8_t code, Ipv4 sender = 0) {
        transport_.script.push_back({{code, 1}, sender});
        // A failed assertion leaves only Produce, before the event is set; the calling test goes
        // on.
        ASSERT_TRUE(queue_.ReceiveInto(transport_));
        event_.Set();
    }
    std::vector<uint8_t> Handled() {
        // The consumer's thread appends under the same lock, so the test gets a consistent copy.
        std::lock_guard lock(lock_);
        return handled_;
    }
    bool Record(const CommandPacket& packet) {
        std::lock_guard lock(lock_);
        handled_.push_back(packet.Code());
        // 0xFF ends the loop, but only after it has been noted, so it appears in Handled too.
        return packet.Code() != 0xFF;
    }

    ScriptedTransport transport_;
    PacketQueue queue_{8, 1024};
    ManualResetEvent event_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<uint8_t> handled_;
};

TEST_F(ConsumeQueueTest, TakesWhatIsQueuedInOrderUntilTheHandlerEndsIt) {
    // Records committed before the consumer came, with the event already reset, are taken too.
    Produce(1, MakeIpv4(10, 0, 0, 1));
    Produce(2);
    Produce(0xFF);
    Produce(3);
    event_.Reset();
    std::vector<Ipv4> senders;
    ConsumeQueue(queue_, event_, stop_, [&](const CommandPacket& packet) {
        senders.push_back(packet.sender);
        return Record(packet);
    });
    EXPECT_EQ(Handled(), (std::vector<uint8_t>{1, 2, 0xFF}));
    EXPECT_EQ(senders, (std::vector<Ipv4>{MakeIpv4(10, 0, 0, 1), 0, 0}));
    // Three of the four records were taken: 1, 2 and 0xFF. The last stays queued because the loop
    // returns as soon as the handler answers false.
    EXPECT_EQ(queue_.ReadCount(), 3u);
}

TEST_F(ConsumeQueueTest, WaitsForTheProducerAndEndsWhenStopped) {
    std::thread consumer([this] {
        ConsumeQueue(queue_, event_, stop_, [this](const CommandPacket& p) { return Record(p); });
    });
    Produce(1);
    ASSERT_TRUE(Eventually([&] { return Handled().size() == 1; }));
    Produce(2);
    ASSERT_TRUE(Eventually([&] { return Handled().size() == 2; }));
    // The flag goes first. Were the event set first, the consumer could wake, find stop still
    // false, reset the event and sleep with nobody left to wake it.
    stop_.store(true);
    event_.Set();
    consumer.join();
    EXPECT_EQ(Handled(), (std::vector<uint8_t>{1, 2}));
}

TEST_F(ConsumeQueueTest, TakesNothingWhileTheQueueIsLentToAnotherConsumer) {
    std::atomic<bool> lent{true};
    Produce(1);
    std::thread consumer([&] {
        ConsumeQueue(
            queue_, event_, stop_, [this](const CommandPacket& p) { return Record(p); },
            [&] { return !lent.load(); });
    });
    // The consumer reset its event: it saw the queue lent and waits for it back.
    ASSERT_TRUE(Eventually([&] { return !event_.IsSet(); }));
    EXPECT_TRUE(Handled().empty());
    // The record must still be in the queue, not taken and dropped.
    EXPECT_EQ(queue_.ReadCount(), 0u);
    // Given back before the event is set, or the consumer could wake, see the queue still lent and
    // go back to sleep.
    lent.store(false);
    event_.Set();
    ASSERT_TRUE(Eventually([&] { return Handled().size() == 1; }));
    stop_.store(true);
    event_.Set();
    consumer.join();
}

}  // namespace
}  // namespace quivan
