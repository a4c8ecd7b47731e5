/*
 * Runs the renderer as a child process and commands it through named shared objects. Start creates
 * both memory areas and the event before the process, so that they exist when the renderer looks
 * for them. A command is written into the command area first and the event set afterwards, so a
 * woken reader finds it there. Shutdown, which the destructor also calls, sends the quit, waits,
 * then drops the handles; a null renderer_ marks the bridge as not started.
 */
#include "host/features/video/video_renderer_bridge.h"

#include "base/log.h"
#include "base/program_dir.h"
#include "protocol/video_bridge_layout.h"

namespace quivan {

namespace {
constexpr char kRendererProgram[] = "glview";
constexpr char kRendererWord[] = "-quivan";
}  // namespace

VideoRendererSettings RendererSettingsFor(const std::filesystem::path& program_directory,
                                          uint16_t port_base) {
    VideoRendererSettings settings;
    settings.program = program_directory / ProgramFileName(kRendererProgram);
    settings.arguments = {kRendererWord};
    // On the default base the renderer gets its word alone; base 29000 gives "-quivan",
    // "--port-base", "29000".
    if (port_base != kDefaultVideoBridgePortBase) {
        settings.arguments.push_back(kVideoBridgePortBaseOption);
        settings.arguments.push_back(std::to_string(port_base));
    }
    settings.names = VideoBridgeNamesFor(port_base);
    return settings;
}

VideoRendererBridge::VideoRendererBridge(SharedObjectsPort& objects, ProcessPort& processes,
                                         VideoRendererSettings settings)
    : objects_(objects), processes_(processes), settings_(std::move(settings)) {}

VideoRendererBridge::~VideoRendererBridge() {
    Shutdown();
}

bool VideoRendererBridge::Start(std::string* why) {
    if (IsStarted())
        return true;
    // Each step runs only if the one before gave a handle, so the first failure leaves renderer_
    // null and falls through to the rollback.
    picture_ =
        objects_.CreateSharedMemory(settings_.names.picture_area, kVideoPictureAreaSize, why);
    if (picture_) {
        commands_ = objects_.CreateSharedMemory(settings_.names.command_area,
                                                kRendererCommandAreaSize, why);
    }
    if (commands_)
        event_ = objects_.CreateNamedEvent(settings_.names.command_event, why);
    if (event_)
        renderer_ = processes_.Start(settings_.program, settings_.arguments, why);
    if (!renderer_) {
        event_.reset();
        commands_.reset();
        picture_.reset();
        return false;
    }
    Log("video: renderer %s started (process %d)", settings_.program.string().c_str(),
        renderer_->Id());
    return true;
}

uint8_t* VideoRendererBridge::PictureArea() {
    return picture_ ? picture_->Data() : nullptr;
}

bool VideoRendererBridge::SendPictureSize(uint32_t width, uint32_t height) {
    if (!commands_ || !WritePictureSizeCommand(commands_->Data(), width, height))
        return false;
    event_->Set();
    return true;
}

// The zero wait only asks whether the process has ended. A set renderer_ means commands_ and
// event_ are set too, since Start keeps all of them or none.
bool VideoRendererBridge::SendControl(uint8_t value) {
    // A renderer that has gone (it could not open the display, say) turns nothing.
    if (!renderer_ || renderer_->WaitForExit(std::chrono::milliseconds(0)))
        return false;
    if (!WriteControlCommand(commands_->Data(), value))
        return false;
    event_->Set();
    return true;
}

void VideoRendererBridge::SendQuit() {
    if (!commands_)
        return;
    WriteQuitCommand(commands_->Data());
    event_->Set();
}

void VideoRendererBridge::Shutdown() {
    // Makes a second call, or the destructor after an explicit Shutdown, do nothing.
    if (!renderer_)
        return;
    SendQuit();
    if (!renderer_->WaitForExit(settings_.exit_wait)) {
        Log("video: the renderer did not follow the quit within %lld ms: ending it",
            static_cast<long long>(settings_.exit_wait.count()));
        renderer_->Kill();
    }
    Log("video: renderer ended (process %d)", renderer_->Id());
    renderer_.reset();
    event_.reset();
    commands_.reset();
    picture_.reset();
}

}  // namespace quivan
