/*
 * Assembles the host from the platform ports and the options, ties each command code to its
 * handler, and takes everything apart again. Start settles the language, the system description
 * and the gamepad device, binds the UDP link, and installs the handlers before the dispatcher and
 * receive pump threads run. The pump and the feature service share the command queue and its event
 * with the dispatcher, whose handlers answer through the reply links. Admission adds phones to the
 * sender set that the dispatcher was also given. Stop halts the threads first and frees the
 * objects second.
 */
#include "host/app/host_application.h"

#include "base/host_files.h"
#include "base/log.h"
#include "base/program_dir.h"
#include "base/utf16.h"
#include "host/connection/discovery.h"
#include "host/language/ui_language.h"
#include "host/shell/version_text.h"
#include "protocol/version_reply.h"

namespace quivan {

namespace {
constexpr char16_t kPortTakenText[] =
    u"UDP port is being bind by another service, please close it and try again!";
constexpr char16_t kFatalText[] =
    u"Sorry! There is a fatal error occurred, Quivan Server need to be closed, please contact "
    u"the writer!";
// Counts UTF-16 units, not bytes, as the GetLocalText calls expect.
constexpr int kLocalTextCapacity = 1024;
}  // namespace

namespace {
// Works on its own copy, so the caller's options stay as they were. A directory that is already
// set, such as a test's temporary folder, passes through unchanged.
HostOptions WithProgramDirectory(HostOptions options) {
    if (options.program_directory.empty())
        options.program_directory = ProgramDirectory();
    return options;
}
}  // namespace

// Members are initialised in declaration order: options_ comes before profile_, whose path needs
// the filled-in directory, and profile_ comes before decisions_, which borrows its list lock.
// Nothing is read or opened for the link yet; that is left to Start.
HostApplication::HostApplication(const HostOptions& options, const HostPlatform& platform,
                                 std::function<void()> request_quit)
    : options_(WithProgramDirectory(options)),
      platform_(platform),
      request_quit_(std::move(request_quit)),
      profile_(ProfileFile(options_.program_directory), platform.messages) {}

HostApplication::~HostApplication() {
    Stop();
}

// udp_ is set partway through Start and reset by Stop; outside that span the text is empty. No
// lock guards the pointer, so callers on other threads must be finished before Stop runs. The
// zeroed buffer reads as an empty string if nothing is written to it.
std::u16string HostApplication::LocalAddressText() {
    if (!udp_)
        return {};
    char16_t addresses[kLocalTextCapacity] = {};
    udp_->GetLocalText(addresses, kLocalTextCapacity);
    return addresses;
}

bool HostApplication::Start() {
    // The view is picked once, here, which is why SetStatusView has to come before Start.
    status_.SetView(status_view_ ? status_view_ : &status_log_);
    if (!language_.LoadLanguageFile(options_.program_directory, UiLanguageIdFromEnvironment(),
                                    platform_.messages)) {
        return false;
    }
    // Must come before the component checks and the screen stream, which use the is_64_bit_ and
    // os_flags_ values filled in here.
    DescribeSystem();
    // The result is ignored when there are no component checks: the host runs on without the
    // device, and IsOpen tells later code whether it is there.
    const std::function<bool()> open_device = [this] { return hid_device_.Open(platform_.hid); };
    if (platform_.verify_components)
        platform_.verify_components(is_64_bit_, open_device);
    else
        open_device();
    profile_.LoadProfile();
    // The same number is given twice because phones receive their answers on the port number the
    // host listens on.
    udp_ = std::make_unique<CWifiNetwork_UDP>(platform_.system,
                                              UdpPorts{options_.port_base, options_.port_base});
    // The link is kept even when the bind fails, so the error is asked for here, before other
    // objects are built over it. After a failed Start, Stop still shuts the link down.
    if (int error = udp_->BindError(); error != 0) {
        // A port held by another program leaves the host deaf: say so and end.
        Log("udp: cannot bind port %u (error %d)", options_.port_base, error);
        platform_.messages.WaitForMessage(kPortTakenText, MessageIcon::kError);
        return false;
    }
    replies_ = std::make_unique<ReplyLinks>(*udp_);
    dispatcher_ = std::make_unique<CommandDispatcher>(command_queue_, dispatcher_event_, admitted_,
                                                      *replies_, status_);
    replies_->SetTrace(options_.headless);
    dispatcher_->SetTrace(options_.headless);
    // The order matters: the system commands are built over the report router that
    // InstallInputHandlers creates.
    InstallConnectionHandlers();
    InstallInputHandlers();
    InstallSystemCommands();

    char16_t addresses[kLocalTextCapacity] = {};
    udp_->GetLocalText(addresses, kLocalTextCapacity);
    status_.SetField(StatusField::kAddressList, addresses);
    status_.Publish();

    // The screen stream's libraries stand beside the host; its touch goes to touchinject
    // where the system injects touch, to the mouse otherwise.
    screen_stream_ = std::make_unique<ScreenStreamService>(
        platform_.screen, options_.program_directory, os_flags_.touch_injection, *feature_input_);
    // The service and the screen stream need each other: the service takes the stream's input, so
    // the stream is built first, and the stream then registers its workers with the finished
    // service.
    features_ = std::make_unique<FeatureService>(
        FeatureServiceParts{*replies_, admitted_, command_queue_, dispatcher_event_, status_,
                            nullptr, &screen_stream_->Input(), options_.port_base},
        MakeNativeFileSystem());
    features_->InstallHandlers(*dispatcher_);
    screen_stream_->Register(features_->Workers());
    // With either port absent video_ stays null, which the reset in Stop accepts.
    if (platform_.shared_objects && platform_.processes) {
        // glview and framecodec stand beside the host; the port base names the renderer's
        // shared objects.
        video_ = std::make_unique<VideoFeature>(
            VideoFeatureParts{*platform_.shared_objects, *platform_.processes, *replies_,
                              options_.program_directory, options_.port_base});
        video_->Install(features_->Workers(), *dispatcher_);
    }
    // slidelink stands beside the host; the presentation's key and pointer commands are
    // carried out as the main link's keyboard report and pointer command.
    presentation_ = std::make_unique<PresentationFeature>(PresentationFeatureParts{
        options_.program_directory,
        PresentationInput{[this](const uint8_t* packet, int length) {
                              // Calls the command object directly, without queueing a packet, so
                              // the work runs on whichever thread the presentation calls from.
                              input_commands_->HandleKeyboardReport(packet, length);
                          },
                          [this](const uint8_t* packet, int length) {
                              input_commands_->HandlePointerCommand(packet, length);
                          }}});
    presentation_->Install(features_->Workers());
    // Started after the last SetHandler call, so no packet can be dispatched while its handler is
    // still being installed. The pump follows, once its consumer is running.
    dispatcher_->Start();
    pump_ = std::make_unique<WifiReceivePump>(command_queue_, *udp_, dispatcher_event_,
                                              [this] { OnReceiveFailure(); });
    pump_->Start();
    address_watcher_ = std::make_unique<AddressWatcher>(platform_.address_watch, *udp_, status_);
    address_watcher_->Start();
    // The command line accepts port bases up to 65534, so the feature port printed here is at most
    // 65535.
    Log("QuivanHost listening on UDP %u (feature TCP %u)", options_.port_base,
        options_.port_base + 1);
    return true;
}

// Fills admission_links_ first, then builds the confirmation and the admission over it. The
// lambdas capture this and look up their targets when called, so they must not run after Stop has
// reset those members.
void HostApplication::InstallConnectionHandlers() {
    admission_links_.reply = [this](uint8_t link, Ipv4 sender, const uint8_t* bytes, int length) {
        return replies_->Reply(link, sender, bytes, length);
    };
    admission_links_.peer_text = [this](uint8_t link, Ipv4 sender, int capacity) {
        return replies_->PeerText(link, sender, capacity);
    };
    // Changes the same set the dispatcher was built with; until a sender is in it, that phone's
    // input and system commands are dropped.
    admission_links_.admit_sender = [this](Ipv4 sender) { admitted_.AdmitSender(sender); };
    // Widens each byte of the key to one UTF-16 unit, which is exact for ASCII keys only.
    TextLookup texts = [this](std::string_view key) {
        return language_.LangText(std::u16string(key.begin(), key.end()));
    };
    confirmation_ = std::make_unique<ConnectionConfirmation>(platform_.question, texts, profile_,
                                                             decisions_, admission_links_);
    admission_ = std::make_unique<Admission>(profile_, decisions_, *confirmation_, admission_links_,
                                             status_);

    dispatcher_->SetHandler(kCmdDiscovery, [this](const CommandPacket& packet) {
        auto reply = BuildDiscoveryReply(profile_, packet.bytes.data(), packet.length,
                                         platform_.system.HostName());
        // An empty result means the request gets no answer.
        if (reply) {
            replies_->Reply(packet.LinkByte(), packet.sender, reply->data(),
                            static_cast<int>(reply->size()));
        }
    });
    // Serves both connect commands. The result is only logged here; the admission has its own way
    // to answer, through the reply link it was given.
    auto admit = [this](const CommandPacket& packet) {
        uint8_t result =
            admission_->HandleRequest(packet.bytes.data(), packet.length, packet.sender);
        // A sender of 0 stands for a phone without an IPv4 address, hence the Bluetooth wording.
        // The temporary address string lives until the Log call has returned.
        Log("admission: %s gets %u (%s)",
            packet.sender ? FormatIpv4(packet.sender).c_str() : "the Bluetooth phone", result,
            AdmissionResultText(result));
    };
    dispatcher_->SetHandler(kCmdConnectWithPassword, admit);
    dispatcher_->SetHandler(kCmdConnectWithoutPassword, admit);

    // The client version text is stored by the dispatcher before this runs.
    dispatcher_->SetHandler(kCmdClientVersionText, [this](const CommandPacket& packet) {
        ClientTexts texts = dispatcher_->Texts();
        auto newer = CheckClientVersion(texts.os, texts.version, options_.program_directory,
                                        platform_.messages);
        // No value means there is nothing to offer, and the phone hears nothing back.
        if (!newer)
            return;
        const auto reply = SerializeVersionReply(*newer);
        replies_->Reply(packet.LinkByte(), packet.sender, reply.data(),
                        static_cast<int>(reply.size()));
    });
    // The phone's system text is fetched when the server asks, so it is the latest one stored. The
    // callback reaches into the dispatcher, so the update server must be freed first, as Stop
    // does.
    update_server_ = std::make_unique<ClientUpdateServer>(
        ClientUpdateServer::Settings{options_.program_directory, options_.port_base},
        [this] { return dispatcher_->Texts().os; });
    dispatcher_->SetHandler(kCmdStartUpdateServer, [this](const CommandPacket& packet) {
        // The sender is copied into the callback because the packet is only borrowed for the
        // length of this handler, while the callback may be called later.
        update_server_->Start([this, sender = packet.sender](uint8_t byte) {
            replies_->ReplyOnDatagram(sender, &byte, 1);
        });
    });
}

// Builds a chain in which each object refers to the earlier ones: emulation, router, then commands
// and the feature sink. The sink's paste action uses system_commands_, which does not exist yet at
// this point; it only has to exist by the time text is pasted.
void HostApplication::InstallInputHandlers() {
    // Affects the log only; the router is given the device whether it is open or not.
    if (hid_device_.IsOpen()) {
        Log("input: the virtual HID device is present; gamepad reports go to it");
    }
    input_emulation_ = std::make_unique<InputEmulation>(platform_.input);
    report_router_ = std::make_unique<ReportRouter>(*input_emulation_, hid_device_);
    input_commands_ = std::make_unique<InputCommands>(*input_emulation_, *report_router_);
    using Member = void (InputCommands::*)(const uint8_t*, int);
    // Wraps a member function as a packet handler. The inner lambda copies the member pointer,
    // because this helper and its parameters are gone when packets arrive.
    auto install = [this](uint8_t code, Member handle) {
        dispatcher_->SetHandler(code, [this, handle](const CommandPacket& packet) {
            (input_commands_.get()->*handle)(packet.bytes.data(), packet.length);
        });
    };
    install(kCmdMouseReport, &InputCommands::HandleMouseReport);
    install(kCmdKeyboardReport, &InputCommands::HandleKeyboardReport);
    install(kCmdGamepadReport, &InputCommands::HandleGamepadReport);
    install(kCmdPointer, &InputCommands::HandlePointerCommand);
    install(kCmdMediaKeys, &InputCommands::HandleMediaKeys);
    // Pasted text goes through the clipboard (the system commands exist before any channel).
    feature_input_ = std::make_unique<HostInputSink>(
        *input_emulation_, *report_router_,
        [this](std::u16string_view text) { system_commands_->PasteText(text); });
}

// The last argument is a permission, so the option is inverted: --no-power passes false.
void HostApplication::InstallSystemCommands() {
    system_commands_ = std::make_unique<SystemCommands>(
        platform_.system_actions, platform_.clipboard, *report_router_, !options_.no_power);
    dispatcher_->SetHandler(kCmdSystemCommand, [this](const CommandPacket& packet) {
        system_commands_->HandleSystemCommand(packet.bytes.data(), packet.length);
    });
}

// Besides writing the log line, fills is_64_bit_ and os_flags_ for the rest of Start. An unknown
// system changes only the text and does not stop the start.
void HostApplication::DescribeSystem() {
    std::u16string description;
    if (!DescribeOperatingSystem(platform_.os_version, description, is_64_bit_, os_flags_)) {
        description = u"unknown system";
    }
    // The window shows the description; the log adds the kernel release.
    OsVersionRecord record;
    // The read must stay first in the condition: the family and the kernel release mean something
    // only after it has succeeded.
    if (platform_.os_version.ReadOsVersion(record) && record.family == OsFamily::kPosix &&
        !record.posix.kernel_release.empty()) {
        description += u", kernel " + record.posix.kernel_release;
    }
    std::u16string version;
    FormatVersionText(version);
    Log("QuivanHost %s on %s (touch injection %s)", Utf16ToUtf8(version).c_str(),
        Utf16ToUtf8(description).c_str(),
        os_flags_.touch_injection.load() ? "supported" : "not supported");
}

// Called from the receive pump, so it must not call Stop itself, which stops and frees that very
// pump. It hands over request_quit_ and leaves Stop to the owner.
void HostApplication::OnReceiveFailure() {
    // The receive pump has ended; the box is the UI thread's, and the host ends in order once
    // it is closed (at once where the box is a log line).
    platform_.messages.ShowMessageThen(kFatalText, MessageIcon::kError, request_quit_);
}

// The null checks let this run after a Start that gave up early and again from the destructor. The
// sources of work stop before the dispatcher, and the dispatcher before the features, so no
// command handler runs while the channels are closing.
void HostApplication::Stop() {
    if (address_watcher_)
        address_watcher_->Stop();
    if (pump_)
        pump_->Stop();
    if (dispatcher_)
        dispatcher_->Stop();
    if (features_)
        features_->Stop();
    if (confirmation_)
        confirmation_->Stop();
    if (update_server_)
        update_server_->Stop();
    // Freeing starts only after the stops above. Users go before what they use: the dispatcher
    // before the objects its handlers call, the features before the video and presentation
    // workers, the admission before its confirmation, and the UDP link last. The input objects and
    // the screen stream stay until the host itself is destroyed.
    address_watcher_.reset();
    update_server_.reset();
    pump_.reset();
    dispatcher_.reset();
    features_.reset();
    video_.reset();
    presentation_.reset();
    admission_.reset();
    confirmation_.reset();
    replies_.reset();
    if (udp_)
        udp_->Shutdown();
    udp_.reset();
}

}  // namespace quivan
