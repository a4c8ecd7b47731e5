/*
 * Run moves datagrams into the queue on its own thread until a receive fails, then uses the stop
 * flag to tell a requested stop from a broken socket.
 */
#include "host/connection/wifi_receive_pump.h"

#include "base/log.h"

namespace quivan {

WifiReceivePump::WifiReceivePump(PacketQueue& queue, CWifiNetwork_UDP& transport,
                                 ManualResetEvent& dispatcher_event, std::function<void()> on_fatal)
    : queue_(queue),
      transport_(transport),
      dispatcher_event_(dispatcher_event),
      on_fatal_(std::move(on_fatal)) {}

WifiReceivePump::~WifiReceivePump() {
    Stop();
}

void WifiReceivePump::Start() {
    thread_ = std::thread([this] { Run(); });
}

void WifiReceivePump::Stop() {
    // Set before the wake-up, so that Run finds it when the receive fails and does not call
    // on_fatal_. After a join the thread is no longer joinable, so a second Stop does nothing
    // more.
    stopping_.store(true);
    if (thread_.joinable()) {
        transport_.StopReceiving();
        thread_.join();
    }
}

void WifiReceivePump::Run() {
    while (queue_.ReceiveInto(transport_))
        dispatcher_event_.Set();
    if (stopping_.load())
        return;
    Log("udp: the receive socket failed (error %d)", LastSocketError());
    on_fatal_();
}

}  // namespace quivan
