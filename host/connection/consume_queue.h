// The consumer's side of a PacketQueue, the one loop the dispatcher and the feature channels
// take their packets with. The producer commits a record, then sets the event of the consumer
// it chooses (the dispatcher's, or the active main-link channel's); the consumer takes records
// in order and, finding the queue empty, resets its event and looks once more before it waits,
// so that a record committed between the empty take and the reset is not left waiting.
#pragma once

#include <atomic>
#include <functional>

#include "base/manual_reset_event.h"
#include "host/connection/packet_queue.h"
#include "protocol/command_packet.h"

namespace quivan {

// Hands every record of queue, as a packet, to handle, waiting on event while the queue is
// empty, until stop is set (looked at before every take and after every wait) or handle
// answers false. While may_take (when given) answers false the queue is another consumer's:
// nothing is taken, and the event, reset, waits for the owner to set it once the queue is back.
void ConsumeQueue(PacketQueue& queue, ManualResetEvent& event, const std::atomic<bool>& stop,
                  const std::function<bool(const CommandPacket& packet)>& handle,
                  const std::function<bool()>& may_take = nullptr);

}  // namespace quivan
