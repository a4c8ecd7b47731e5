/*
 * Moves records from the queue to the handler one at a time through a single reused packet,
 * sleeping on the event when there is nothing to take.
 */
#include "host/connection/consume_queue.h"

#include <optional>

namespace quivan {

namespace {

// A record of length 0 counts as none, so handle gets packets of at least one byte.
bool Holds(const std::optional<PacketQueue::Record>& record) {
    return record && record->length >= 1;
}

}  // namespace

void ConsumeQueue(PacketQueue& queue, ManualResetEvent& event, const std::atomic<bool>& stop,
                  const std::function<bool(const CommandPacket& packet)>& handle,
                  const std::function<bool()>& may_take) {
    CommandPacket packet;
    while (!stop.load()) {
        if (may_take && !may_take()) {
            event.Reset();
            // The owner sets the event after it gave the queue back: look once more.
            if (!may_take())
                event.Wait();
            continue;
        }
        std::optional<PacketQueue::Record> record = queue.TakeNext(packet.bytes.data());
        if (!Holds(record)) {
            // Reset comes before the second take: a Set after it makes Wait return at once.
            event.Reset();
            record = queue.TakeNext(packet.bytes.data());
            if (!Holds(record)) {
                event.Wait();
                continue;
            }
        }
        packet.length = record->length;
        packet.sender = record->sender;
        if (!handle(packet))
            return;
    }
}

}  // namespace quivan
