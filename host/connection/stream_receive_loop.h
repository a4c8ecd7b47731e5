// The receive loop of a main stream link (one thread per accepted connection): each receive
// of up to 1024 bytes is one packet, committed straight into the command queue; then it
// wakes the consumer of the moment, the dispatcher or the active main-link feature channel.
// When the link ends it forgets the link's admission, closes the connection, resets the
// client fields and ends the main-link feature channel, so that the dispatcher serves the
// next connection.
#pragma once

#include "base/manual_reset_event.h"
#include "host/connection/main_stream_link.h"
#include "host/connection/packet_queue.h"

namespace quivan {

// What the loop asks of the rest of the host.
class MainLinkConsumers {
public:
    enum class ChannelState { kNone, kInactive, kActive };

    virtual ~MainLinkConsumers() = default;
    // Whether a main-link feature channel exists and has started serving the queue.
    virtual ChannelState MainLinkChannelState() = 0;
    // Ends the main-link feature channel, if there is one, and returns once it is released.
    virtual void EndMainLinkChannel() = 0;
    // Forgets that the phone on this link was admitted.
    virtual void ForgetLinkSender() = 0;
    // Resets the main window's client fields.
    virtual void ShowClientDisconnected() = 0;
};

class StreamReceiveLoop {
public:
    StreamReceiveLoop(PacketQueue& command_queue, MainStreamLink& link,
                      ManualResetEvent& dispatcher_event, ManualResetEvent& main_link_event,
                      MainLinkConsumers& consumers);

    // Receives until the link fails or ends, then runs the end-of-link steps.
    void Run();

private:
    PacketQueue& queue_;
    MainStreamLink& link_;
    ManualResetEvent& dispatcher_event_;
    ManualResetEvent& main_link_event_;
    MainLinkConsumers& consumers_;
};

}  // namespace quivan
