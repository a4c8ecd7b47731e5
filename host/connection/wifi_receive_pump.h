// The Wi-Fi receive pump: a thread that receives every datagram straight into the command
// queue and wakes the dispatcher. A receive socket that breaks is fatal.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "base/manual_reset_event.h"
#include "host/connection/packet_queue.h"
#include "host/connection/wifi_network_udp.h"

namespace quivan {

class WifiReceivePump {
public:
    WifiReceivePump(PacketQueue& queue, CWifiNetwork_UDP& transport,
                    ManualResetEvent& dispatcher_event, std::function<void()> on_fatal);
    ~WifiReceivePump();

    void Start();
    // Wakes the thread through the transport and joins it.
    void Stop();

private:
    void Run();

    PacketQueue& queue_;
    CWifiNetwork_UDP& transport_;
    ManualResetEvent& dispatcher_event_;
    std::function<void()> on_fatal_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace quivan
