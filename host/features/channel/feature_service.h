// The features of the host: starts a feature channel for the start commands (12, 19, 21,
// 23) — over Wi-Fi a feature transport on the feature port with a Wi-Fi channel, over the
// main stream link a main-link channel — each with a quit monitor thread that, once the
// channel reports its end, stops the transport, waits for every worker and releases the
// channel. It also handles the main link's touch (20) and link disconnect (11) commands, and
// tells the main link's receive loop whom to wake.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/manual_reset_event.h"
#include "host/connection/main_stream_link.h"
#include "host/connection/packet_queue.h"
#include "host/connection/stream_receive_loop.h"
#include "host/dispatch/admitted_senders.h"
#include "host/dispatch/command_dispatcher.h"
#include "host/dispatch/reply_links.h"
#include "host/features/channel/feature_command_handler.h"
#include "host/features/channel/feature_input_sink.h"
#include "host/features/channel/feature_workers.h"
#include "host/features/channel/text_paste.h"
#include "host/features/files/file_browser.h"
#include "host/status/status_model.h"
#include "platform/file_system.h"

namespace quivan {

struct FeatureServiceParts {
    ReplyLinks& replies;
    AdmittedSenders& admitted;
    PacketQueue& command_queue;
    ManualResetEvent& dispatcher_event;
    StatusModel& status;
    // What the file browser browses; null: the one handed to the constructor.
    FileSystemPort* files = nullptr;
    // The host's input emulation; null while it is not wired (requests are logged).
    FeatureInputSink* input = nullptr;
    // The feature connection listens on TCP port_base + 1.
    uint16_t port_base = 28451;
};

class FeatureService : public MainLinkConsumers {
public:
    // owned_files: a file system for the service to keep, used when parts names none.
    explicit FeatureService(const FeatureServiceParts& parts,
                            std::unique_ptr<FileSystemPort> owned_files = nullptr);
    // Stops every channel first.
    ~FeatureService() override;
    FeatureService(const FeatureService&) = delete;
    FeatureService& operator=(const FeatureService&) = delete;

    // Handlers for 11, 12, 19, 20, 21 and 23. Install before the dispatcher starts.
    void InstallHandlers(CommandDispatcher& dispatcher);
    // The stream link that main-link channels run on (the Bluetooth connection), or null.
    void SetMainLink(MainStreamLink* link) { main_link_.store(link); }
    // The event the main link's receive loop sets for an active main-link channel.
    ManualResetEvent& MainLinkFeatureEvent() { return main_link_event_; }
    // Where the screen, video and presentation features put their worker factories.
    FeatureWorkerRegistry& Workers() { return workers_; }
    uint16_t FeaturePort() const { return feature_port_; }

    // Ends every channel and joins every thread; later start commands create nothing.
    void Stop();

    // The dispatcher's actions.
    // 12, 19, 21, 23: starts a channel unless one of that kind exists; answers 0x04.
    void StartFeature(const CommandPacket& packet);
    // 20: the touch path, only while a Wi-Fi channel exists.
    void HandleMainLinkTouch(const CommandPacket& packet);
    // 11: the main link's phone leaves.
    void HandleLinkDisconnect(const CommandPacket& packet);

    bool HasWifiChannel() const;
    bool HasMainLinkChannel() const;

    // For the main link's receive loop.
    ChannelState MainLinkChannelState() override;
    void EndMainLinkChannel() override;
    void ForgetLinkSender() override;
    void ShowClientDisconnected() override;

private:
    struct Session;

    void StartWifiSession(const FeatureSettings& settings);
    void StartMainLinkSession(const FeatureSettings& settings, MainStreamLink& link);
    void RunQuitMonitor(Session* session);
    // Joins the monitors of channels already released and frees what is left of them.
    void ReapRetired();

    ReplyLinks& replies_;
    AdmittedSenders& admitted_;
    PacketQueue& command_queue_;
    ManualResetEvent& dispatcher_event_;
    StatusModel& status_;
    const uint16_t feature_port_;

    std::unique_ptr<FileSystemPort> owned_files_;
    LoggingInputSink unwired_input_;
    FileBrowser browser_;
    TextPaste paste_;
    FeatureCommandHandler handler_;
    FeatureWorkerRegistry workers_;
    ManualResetEvent main_link_event_;
    std::atomic<MainStreamLink*> main_link_{nullptr};

    mutable std::mutex lock_;
    std::condition_variable session_ended_;
    bool stopping_ = false;
    std::unique_ptr<Session> wifi_session_;
    std::unique_ptr<Session> main_link_session_;
    uint64_t main_link_sessions_ended_ = 0;
    std::vector<std::unique_ptr<Session>> retired_;
};

}  // namespace quivan
