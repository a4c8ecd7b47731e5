/*
 * Moves packets from one link into the command queue and signals whichever thread is to read them,
 * until a receive fails; then it tears down what belonged to that connection.
 */
#include "host/connection/stream_receive_loop.h"

#include "base/log.h"

namespace quivan {

StreamReceiveLoop::StreamReceiveLoop(PacketQueue& command_queue, MainStreamLink& link,
                                     ManualResetEvent& dispatcher_event,
                                     ManualResetEvent& main_link_event,
                                     MainLinkConsumers& consumers)
    : queue_(command_queue),
      link_(link),
      dispatcher_event_(dispatcher_event),
      main_link_event_(main_link_event),
      consumers_(consumers) {}

void StreamReceiveLoop::Run() {
    while (queue_.ReceiveInto(link_)) {
        // Asked again for each packet, since a channel can start or end between two receives.
        switch (consumers_.MainLinkChannelState()) {
            case MainLinkConsumers::ChannelState::kNone:
                dispatcher_event_.Set();
                break;
            case MainLinkConsumers::ChannelState::kActive:
                main_link_event_.Set();
                break;
            case MainLinkConsumers::ChannelState::kInactive:
                // The packet waits for the channel, which reads the queue once it starts.
                break;
        }
    }
    Log("main link (kind %d): the connection ended", link_.GetLinkKind());
    consumers_.ForgetLinkSender();
    // Disconnect returns true only if the link was still connected, so the client fields are not
    // reset again when another caller closed it first.
    if (link_.Disconnect())
        consumers_.ShowClientDisconnected();
    consumers_.EndMainLinkChannel();
}

}  // namespace quivan
