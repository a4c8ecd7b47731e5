// The running host: builds the command queue, the Wi-Fi link, the dispatcher and the status
// model, starts the long-lived threads, and stops them in order.
#pragma once

#include <functional>
#include <memory>

#include "base/manual_reset_event.h"
#include "host/connection/packet_queue.h"
#include "host/connection/wifi_network_udp.h"
#include "host/connection/wifi_receive_pump.h"
#include "host/dispatch/admitted_senders.h"
#include "host/dispatch/command_dispatcher.h"
#include "host/dispatch/reply_links.h"
#include "host/shell/host_options.h"
#include "host/shell/status_model.h"
#include "platform/system.h"
#include "platform/ui.h"

namespace quivan {

class HostApplication {
public:
    // request_quit asks the process to end (it must return at once; the owner then calls
    // Stop from its own thread).
    HostApplication(const HostOptions& options, SystemPort& system, MessageBoxPort& messages,
                    std::function<void()> request_quit);
    ~HostApplication();

    // True when the host runs; false when it could not start (the message was shown).
    bool Start();
    // Stops every thread before freeing what they use. Safe to call more than once.
    void Stop();

    StatusModel& Status() { return status_; }
    CommandDispatcher& Dispatcher() { return *dispatcher_; }
    AdmittedSenders& Admitted() { return admitted_; }

private:
    void OnReceiveFailure();

    HostOptions options_;
    SystemPort& system_;
    MessageBoxPort& messages_;
    std::function<void()> request_quit_;

    PacketQueue command_queue_{8, 1024, PacketQueue::Layout::kFlat};
    ManualResetEvent dispatcher_event_;
    StatusModel status_;
    StatusLogView status_log_;
    AdmittedSenders admitted_;
    std::unique_ptr<CWifiNetwork_UDP> udp_;
    std::unique_ptr<ReplyLinks> replies_;
    std::unique_ptr<CommandDispatcher> dispatcher_;
    std::unique_ptr<WifiReceivePump> pump_;
};

}  // namespace quivan
