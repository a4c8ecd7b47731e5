/*
 * Runs at most one feature channel over Wi-Fi and one over the main link, each started by a
 * dispatcher command. A channel lives in a Session whose monitor thread sleeps until the quit
 * event is set, then releases the channel, frees it and moves the session to a retired list. A
 * thread cannot join itself, so retired monitors are joined at the next start request or in Stop.
 * lock_ guards the session pointers, the retired list, the count of ended sessions and stopping_.
 */
#include "host/features/channel/feature_service.h"

#include "base/log.h"
#include "host/connection/wifi_network_tcp.h"
#include "host/features/channel/main_link_feature_channel.h"
#include "host/features/channel/wifi_feature_channel.h"
#include "protocol/feature_start.h"
#include "protocol/reply_bytes.h"

namespace quivan {

// One feature channel with what was created for it: its quit event, its transport (Wi-Fi)
// and the quit monitor that tears it down.
struct FeatureService::Session {
    // Declared first and so destroyed last, after the channels that were handed it.
    ManualResetEvent quit;
    std::unique_ptr<CWifiNetwork_TCP> transport;
    std::unique_ptr<WifiFeatureChannel> wifi_channel;
    std::unique_ptr<MainLinkFeatureChannel> main_link_channel;
    // Has to be joined before the Session is destroyed, since destroying a joinable std::thread
    // ends the program.
    std::thread monitor;
};

// When parts.files is null, owned_files must not be, as it is dereferenced in its place. When
// parts.input is null, input requests go to unwired_input_. The feature port is the base port plus
// one.
FeatureService::FeatureService(const FeatureServiceParts& parts,
                               std::unique_ptr<FileSystemPort> owned_files)
    : replies_(parts.replies),
      admitted_(parts.admitted),
      command_queue_(parts.command_queue),
      dispatcher_event_(parts.dispatcher_event),
      status_(parts.status),
      feature_port_(static_cast<uint16_t>(parts.port_base + 1)),
      owned_files_(std::move(owned_files)),
      browser_(parts.files ? *parts.files : *owned_files_),
      handler_(browser_, paste_, parts.input ? *parts.input : unwired_input_) {}

FeatureService::~FeatureService() {
    Stop();
}

// The gate and the handlers capture this, so the dispatcher must not call them once the service is
// gone.
void FeatureService::InstallHandlers(CommandDispatcher& dispatcher) {
    // While a main-link channel is active it alone takes packets from the command queue.
    dispatcher.SetTakeGate([this] { return MainLinkChannelState() != ChannelState::kActive; });
    auto start = [this](const CommandPacket& packet) { StartFeature(packet); };
    dispatcher.SetHandler(kCmdFileBrowser, start);
    dispatcher.SetHandler(kCmdScreenStream, start);
    dispatcher.SetHandler(kCmdVideoFromPhone, start);
    dispatcher.SetHandler(kCmdPresentation, start);
    dispatcher.SetHandler(kCmdTouch,
                          [this](const CommandPacket& packet) { HandleMainLinkTouch(packet); });
    dispatcher.SetHandler(kCmdBluetoothDisconnect,
                          [this](const CommandPacket& packet) { HandleLinkDisconnect(packet); });
}

void FeatureService::StartFeature(const CommandPacket& packet) {
    // A retired monitor has only its last few steps left, so the join is short.
    ReapRetired();
    const FeatureSettings settings = FeatureSettingsFromCommand(packet);
    const uint8_t link_kind = ParseFeatureStart(packet).link_kind;
    if (link_kind == kLinkWifiStream) {
        StartWifiSession(settings);
        // The phone gets its answer even when no session was created because one runs already.
        replies_.ReplyOnDatagram(packet.sender, &kReplyFeatureStarted, 1);
        return;
    }
    // Loaded once, so that the test and the use below see the same pointer even if another thread
    // changes main_link_.
    MainStreamLink* link = main_link_.load();
    if (!link) {
        Log("feature: %s over link %u dropped: there is no main stream link", FeatureName(settings),
            link_kind);
        return;
    }
    StartMainLinkSession(settings, *link);
    link->SendBytes(&kReplyFeatureStarted, 1);
}

void FeatureService::StartWifiSession(const FeatureSettings& settings) {
    std::lock_guard lock(lock_);
    // Once Stop has begun, no new session may appear, or its wait for both pointers to be empty
    // might not end.
    if (stopping_)
        return;
    if (wifi_session_) {
        Log("feature: a Wi-Fi feature runs already; %s request only answered",
            FeatureName(settings));
        return;
    }
    auto session = std::make_unique<Session>();
    // A peer address of 0 is refused before the admission list is asked.
    session->transport = std::make_unique<CWifiNetwork_TCP>(
        feature_port_, [this](Ipv4 peer) { return peer != 0 && admitted_.IsAdmittedSender(peer); });
    session->wifi_channel = std::make_unique<WifiFeatureChannel>(settings, *session->transport,
                                                                 session->quit, handler_, workers_);
    // The pointer stays valid after the move: the monitor frees only the contents, and the Session
    // itself goes after its monitor has been joined.
    Session* raw = session.get();
    wifi_session_ = std::move(session);
    // The monitor starts first, so a channel that quits at once is still torn down. It needs lock_
    // to free the channel, so that cannot happen before Start has returned.
    raw->monitor = std::thread([this, raw] { RunQuitMonitor(raw); });
    raw->wifi_channel->Start();
    Log("feature: %s on TCP %u", FeatureName(settings), feature_port_);
}

void FeatureService::StartMainLinkSession(const FeatureSettings& settings, MainStreamLink& link) {
    std::lock_guard lock(lock_);
    if (stopping_)
        return;
    if (main_link_session_) {
        Log("feature: a main-link feature runs already; %s request only answered",
            FeatureName(settings));
        return;
    }
    // Stays null for every feature but a presentation, and the channel is created with the null
    // pointer.
    const MainLinkFeatureFactory* feature = nullptr;
    if (settings.presentation) {
        feature = workers_.FindMainLink(FeatureKind::kPresentation);
        if (!feature) {
            Log("feature: this build has no presentation handler for the main link: the "
                "channel serves the back channel only");
        }
    }
    auto session = std::make_unique<Session>();
    session->main_link_channel = std::make_unique<MainLinkFeatureChannel>(
        settings, link, command_queue_, main_link_event_, session->quit, handler_, feature);
    Session* raw = session.get();
    main_link_session_ = std::move(session);
    raw->monitor = std::thread([this, raw] { RunQuitMonitor(raw); });
    raw->main_link_channel->Start();
    Log("feature: %s over the main link", FeatureName(settings));
}

// Runs on the session's own monitor thread. Release is called without lock_, so that calls such as
// HasWifiChannel are not held up while the channel ends; only the freeing and the move to the
// retired list are done under it.
void FeatureService::RunQuitMonitor(Session* session) {
    DebugTrace("QuitMonitor entered");
    session->quit.Wait();
    // Wakes a pending accept, receive or send of the channel's threads.
    if (session->transport)
        session->transport->StopLink();
    if (session->wifi_channel)
        session->wifi_channel->Release();
    if (session->main_link_channel)
        session->main_link_channel->Release();
    bool was_main_link = false;
    {
        // Every thread of the channel has ended: free it, then the transport, and only
        // then let a new request create the next one.
        std::lock_guard lock(lock_);
        session->wifi_channel.reset();
        session->main_link_channel.reset();
        session->transport.reset();
        // Moving the pointer out leaves the member null, which allows the next session and ends
        // the wait in Stop. The Session must outlive this function, because this thread is its
        // monitor.
        if (wifi_session_.get() == session) {
            retired_.push_back(std::move(wifi_session_));
        } else if (main_link_session_.get() == session) {
            retired_.push_back(std::move(main_link_session_));
            // Lets EndMainLinkChannel notice the end even if a new session takes the place before
            // it wakes.
            ++main_link_sessions_ended_;
            was_main_link = true;
        }
    }
    session_ended_.notify_all();
    // Packets that arrived while the channel was ending go to the dispatcher.
    if (was_main_link)
        dispatcher_event_.Set();
    DebugTrace("QuitMonitor exit");
}

void FeatureService::ReapRetired() {
    std::vector<std::unique_ptr<Session>> retired;
    {
        std::lock_guard lock(lock_);
        // The list is emptied under the lock but joined outside it, so nobody waits for lock_
        // while a thread finishes.
        retired.swap(retired_);
    }
    for (auto& session : retired) {
        if (session->monitor.joinable())
            session->monitor.join();
    }
}

void FeatureService::Stop() {
    {
        std::unique_lock lock(lock_);
        stopping_ = true;
        if (wifi_session_)
            wifi_session_->quit.Set();
        if (main_link_session_)
            main_link_session_->quit.Set();
        // The wait gives up lock_, which the monitors need to retire their sessions. With no
        // session running, as on a second call, it returns at once.
        session_ended_.wait(lock, [this] { return !wifi_session_ && !main_link_session_; });
    }
    ReapRetired();
}

void FeatureService::HandleMainLinkTouch(const CommandPacket& packet) {
    // A touch on the main link counts only while a Wi-Fi feature runs; otherwise it is dropped.
    if (!HasWifiChannel())
        return;
    HandleTouch(packet, handler_.Input());
}

void FeatureService::HandleLinkDisconnect(const CommandPacket&) {
    // The link may be absent; the admitted sender and the shown client are cleared either way.
    if (MainStreamLink* link = main_link_.load())
        link->Disconnect();
    admitted_.ForgetBluetoothSender();
    status_.ClearClient();
}

bool FeatureService::HasWifiChannel() const {
    std::lock_guard lock(lock_);
    return wifi_session_ != nullptr;
}

bool FeatureService::HasMainLinkChannel() const {
    std::lock_guard lock(lock_);
    return main_link_session_ != nullptr;
}

MainLinkConsumers::ChannelState FeatureService::MainLinkChannelState() {
    std::lock_guard lock(lock_);
    if (!main_link_session_)
        return ChannelState::kNone;
    const auto& channel = main_link_session_->main_link_channel;
    // A session that exists but is not active gives kInactive, and the take gate then lets the
    // dispatcher have the packets again.
    return channel && channel->IsActive() ? ChannelState::kActive : ChannelState::kInactive;
}

void FeatureService::EndMainLinkChannel() {
    std::unique_lock lock(lock_);
    if (!main_link_session_)
        return;
    main_link_session_->quit.Set();
    // Read under the same lock that set quit, so the monitor cannot have counted this session yet:
    // from 3, the wait ends at 4. Waiting for a null main_link_session_ could miss the end if a
    // new request filled it first.
    const uint64_t ended = main_link_sessions_ended_;
    session_ended_.wait(lock, [&] { return main_link_sessions_ended_ != ended; });
}

void FeatureService::ForgetLinkSender() {
    admitted_.ForgetBluetoothSender();
}

void FeatureService::ShowClientDisconnected() {
    status_.ClearClient();
}

}  // namespace quivan
