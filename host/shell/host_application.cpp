/*
 * Brings the host's network side up and takes it down again. Start binds the UDP link first,
 * because the reply links are built on it and the dispatcher on them, and it starts the receive
 * pump last, so that the dispatcher is already started when packets enter the shared queue. Stop
 * halts the pump and then the dispatcher, and releases the chain from its far end back to the UDP
 * link.
 */
#include "host/shell/host_application.h"

#include "base/log.h"

namespace quivan {

namespace {
constexpr char16_t kPortTakenText[] =
    u"UDP port is being bind by another service, please close it and try again!";
constexpr char16_t kFatalText[] =
    u"Sorry! There is a fatal error occurred, Quivan Server need to be closed, please contact "
    u"the writer!";
constexpr int kLocalTextCapacity = 1024;
}  // namespace

HostApplication::HostApplication(const HostOptions& options, SystemPort& system,
                                 MessageBoxPort& messages, std::function<void()> request_quit)
    : options_(options),
      system_(system),
      messages_(messages),
      request_quit_(std::move(request_quit)) {}

HostApplication::~HostApplication() { Stop(); }

bool HostApplication::Start() {
    status_.SetView(&status_log_);
    udp_ = std::make_unique<CWifiNetwork_UDP>(
        system_, UdpPorts{options_.port_base, options_.port_base});
    if (int error = udp_->BindError(); error != 0) {
        // A port held by another program leaves the host deaf: say so and end.
        Log("udp: cannot bind port %u (error %d)", options_.port_base, error);
        messages_.ShowMessage(kPortTakenText, MessageIcon::kError);
        return false;
    }
    replies_ = std::make_unique<ReplyLinks>(*udp_);
    dispatcher_ = std::make_unique<CommandDispatcher>(command_queue_, dispatcher_event_,
                                                      admitted_, *replies_, status_);
    replies_->SetTrace(options_.headless);
    dispatcher_->SetTrace(options_.headless);

    char16_t addresses[kLocalTextCapacity] = {};
    udp_->GetLocalText(addresses, kLocalTextCapacity);
    status_.SetField(StatusField::kAddressList, addresses);
    status_.RedrawMainWindow();

    dispatcher_->Start();
    pump_ = std::make_unique<WifiReceivePump>(command_queue_, *udp_, dispatcher_event_,
                                              [this] { OnReceiveFailure(); });
    pump_->Start();
    Log("QuivanHost listening on UDP %u (feature TCP %u)", options_.port_base,
        options_.port_base + 1);
    return true;
}

// Asks for the quit instead of calling Stop, because Stop would destroy the pump that is making
// this call.
void HostApplication::OnReceiveFailure() {
    messages_.ShowMessage(kFatalText, MessageIcon::kError);
    request_quit_();
}

// The pointers are tested because a failed bind leaves only udp_ set, and because the destructor
// calls Stop again after an explicit one. Both workers are stopped before either is freed, since
// they share the queue and the event.
void HostApplication::Stop() {
    if (pump_) pump_->Stop();
    if (dispatcher_) dispatcher_->Stop();
    pump_.reset();
    dispatcher_.reset();
    replies_.reset();
    if (udp_) udp_->Shutdown();
    udp_.reset();
}

}  // namespace quivan
