// glview: shows the video that QuivanHost decodes into the shared picture area, full screen,
// until the host's quit command.
#include <string>

#include "base/log.h"
#include "glview/renderer_window.h"
#include "glview/video_bridge_layout.h"
#include "platform/linux/posix_shared_objects.h"

int main() {
    using namespace quivan;
    PosixSharedObjects objects;
    std::string why;
    auto picture_area =
        objects.OpenSharedMemory(kVideoPictureAreaName, kVideoPictureAreaSize, &why);
    auto command_area = picture_area ? objects.OpenSharedMemory(kRendererCommandAreaName,
                                                                kRendererCommandAreaSize, &why)
                                     : nullptr;
    auto command_event =
        command_area ? objects.OpenNamedEvent(kRendererCommandEventName, &why) : nullptr;
    if (!command_event) {
        Log("glview: %s", why.c_str());
        Log("glview: it shows the video of QuivanHost and is started by it, with the shared "
            "picture and command areas in place");
        return 1;
    }
    return RunRendererWindow(*picture_area, *command_area, *command_event);
}
