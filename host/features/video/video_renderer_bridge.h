// The host's side of the video renderer: creates the picture area, the command area and the
// command event under this host's names, starts the renderer program on them, writes the
// renderer's commands, and at the end waits for the renderer to leave and removes the objects.
//
// Commands may be written from several threads at once (each is a few atomic words and the
// event); Start and Shutdown belong to the owner, while no other thread writes commands.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/shared_objects.h"
#include "protocol/video_bridge_names.h"

namespace quivan {

inline constexpr std::chrono::milliseconds kRendererExitWait{5000};

struct VideoRendererSettings {
    std::filesystem::path program;  // the renderer, beside the host's program
    std::vector<std::string> arguments;
    VideoBridgeNames names;
    // How long Shutdown waits for the renderer to follow the quit command before ending it.
    std::chrono::milliseconds exit_wait = kRendererExitWait;
};

// The renderer of a host on `port_base`, standing in `program_directory`.
VideoRendererSettings RendererSettingsFor(const std::filesystem::path& program_directory,
                                          uint16_t port_base);

class VideoRendererBridge {
public:
    VideoRendererBridge(SharedObjectsPort& objects, ProcessPort& processes,
                        VideoRendererSettings settings);
    ~VideoRendererBridge();
    VideoRendererBridge(const VideoRendererBridge&) = delete;
    VideoRendererBridge& operator=(const VideoRendererBridge&) = delete;

    // Creates the shared objects and starts the renderer on them; false with a reason (and
    // nothing left behind) when either fails.
    bool Start(std::string* why);
    bool IsStarted() const { return renderer_ != nullptr; }

    // The picture area (kVideoPictureAreaSize bytes); valid between Start and Shutdown.
    uint8_t* PictureArea();

    // Each writes its command and sets the event; false when a quit is pending (the
    // renderer is ending) or the bridge is not started. The control also needs the renderer
    // still running.
    bool SendPictureSize(uint32_t width, uint32_t height);
    bool SendControl(uint8_t value);
    void SendQuit();

    // Sends the quit, waits for the renderer to end (at most the exit wait, then it is
    // ended), and removes the shared objects. Safe to call more than once.
    void Shutdown();

private:
    SharedObjectsPort& objects_;
    ProcessPort& processes_;
    const VideoRendererSettings settings_;
    std::unique_ptr<SharedMemory> picture_;
    std::unique_ptr<SharedMemory> commands_;
    std::unique_ptr<NamedEvent> event_;
    std::unique_ptr<ChildProcess> renderer_;
};

}  // namespace quivan
