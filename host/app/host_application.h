// The running host: builds the command queue, the Wi-Fi link, the dispatcher and the status
// model, starts the long-lived threads, and stops them in order.
#pragma once

#include <functional>
#include <memory>

#include "base/manual_reset_event.h"
#include "host/app/host_input_sink.h"
#include "host/app/host_options.h"
#include "host/connection/address_watcher.h"
#include "host/connection/admission.h"
#include "host/connection/admission_links.h"
#include "host/connection/client_update_server.h"
#include "host/connection/connection_confirmation.h"
#include "host/connection/decision_lists.h"
#include "host/connection/packet_queue.h"
#include "host/connection/security_profile.h"
#include "host/connection/wifi_network_udp.h"
#include "host/connection/wifi_receive_pump.h"
#include "host/dispatch/admitted_senders.h"
#include "host/dispatch/command_dispatcher.h"
#include "host/dispatch/input_commands.h"
#include "host/dispatch/input_emulation.h"
#include "host/dispatch/reply_links.h"
#include "host/dispatch/report_router.h"
#include "host/dispatch/system_commands.h"
#include "host/dispatch/virtual_hid_device.h"
#include "host/features/channel/feature_service.h"
#include "host/features/presentation/presentation_feature.h"
#include "host/features/screen/screen_stream_service.h"
#include "host/features/video/video_feature.h"
#include "host/language/language_file.h"
#include "host/shell/system_description.h"
#include "host/status/status_model.h"
#include "platform/address_watch.h"
#include "platform/clipboard.h"
#include "platform/hid.h"
#include "platform/input.h"
#include "platform/os_version.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/shared_objects.h"
#include "platform/system.h"
#include "platform/system_actions.h"
#include "platform/ui.h"

namespace quivan {

// The operating system as the host sees it.
struct HostPlatform {
    SystemPort& system;
    MessageBoxPort& messages;
    ConfirmationQuestionPort& question;
    AddressWatchPort& address_watch;
    OsVersionPort& os_version;
    InputPort& input;
    HidPort& hid;
    SystemActionsPort& system_actions;
    ClipboardPort& clipboard;
    ScreenPort& screen;
    // The video renderer's shared objects and process; without both, video channels show
    // nothing.
    SharedObjectsPort* shared_objects = nullptr;
    ProcessPort* processes = nullptr;
    // The component checks at start, given the system's 64-bit flag and one attempt at opening
    // the virtual gamepad device; without them the device is tried once.
    std::function<void(bool is_64_bit, const std::function<bool()>& open_device)>
        verify_components = nullptr;
};

class HostApplication {
public:
    // request_quit asks the process to end (it must return at once; the owner then calls
    // Stop from its own thread).
    HostApplication(const HostOptions& options, const HostPlatform& platform,
                    std::function<void()> request_quit);
    ~HostApplication();

    // True when the host runs; false when it could not start (the message was shown).
    bool Start();
    // Stops every thread before freeing what they use. Safe to call more than once.
    void Stop();

    StatusModel& Status() { return status_; }
    CommandDispatcher& Dispatcher() { return *dispatcher_; }
    AdmittedSenders& Admitted() { return admitted_; }
    SecurityProfile& Profile() { return profile_; }
    const LanguageFile& Language() const { return language_; }
    const OsFlags& SystemFlags() const { return os_flags_; }
    bool Is64BitSystem() const { return is_64_bit_; }
    // The virtual HID gamepad device was opened at start.
    bool GamepadAvailable() const { return hid_device_.IsOpen(); }
    // Where the status goes (the main window); the log when none is set. Before Start.
    void SetStatusView(StatusView* view) { status_view_ = view; }
    // Program launches, power actions and the clipboard paste (valid after Start).
    SystemCommands& System() { return *system_commands_; }
    // The Wi-Fi link's listing of this computer's IPv4 addresses (GetLocalText), one line
    // per address; empty before Start. Any thread, while the host runs.
    std::u16string LocalAddressText();
    const HostOptions& Options() const { return options_; }

private:
    void OnReceiveFailure();
    void InstallConnectionHandlers();
    void DescribeSystem();
    void InstallInputHandlers();
    void InstallSystemCommands();

    HostOptions options_;
    HostPlatform platform_;
    std::function<void()> request_quit_;

    LanguageFile language_;
    OsFlags os_flags_;
    bool is_64_bit_ = false;
    PacketQueue command_queue_{8, 1024};
    ManualResetEvent dispatcher_event_;
    StatusModel status_;
    StatusLogView status_log_;
    StatusView* status_view_ = nullptr;
    AdmittedSenders admitted_;
    SecurityProfile profile_;
    DecisionLists decisions_{profile_.ListLock()};
    std::unique_ptr<CWifiNetwork_UDP> udp_;
    std::unique_ptr<ReplyLinks> replies_;
    AdmissionLinks admission_links_;
    std::unique_ptr<ConnectionConfirmation> confirmation_;
    std::unique_ptr<Admission> admission_;
    std::unique_ptr<AddressWatcher> address_watcher_;
    std::unique_ptr<ClientUpdateServer> update_server_;
    VirtualHidDevice hid_device_;
    std::unique_ptr<InputEmulation> input_emulation_;
    std::unique_ptr<ReportRouter> report_router_;
    std::unique_ptr<InputCommands> input_commands_;
    std::unique_ptr<HostInputSink> feature_input_;
    std::unique_ptr<SystemCommands> system_commands_;
    std::unique_ptr<CommandDispatcher> dispatcher_;
    std::unique_ptr<WifiReceivePump> pump_;
    // Declared before the features: its workers and input outlive every channel.
    std::unique_ptr<ScreenStreamService> screen_stream_;
    std::unique_ptr<VideoFeature> video_;
    std::unique_ptr<PresentationFeature> presentation_;
    std::unique_ptr<FeatureService> features_;
};

}  // namespace quivan
