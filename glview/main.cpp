// glview: shows the video that QuivanHost decodes into the shared picture area, full screen,
// until the host's quit command.
//
// Command line: the host passes "-quivan", which changes nothing, and, when it runs on another
// port base than the default, "--port-base N", which selects that host's shared objects.
// Other words are ignored.
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/log.h"
#include "glview/renderer_window.h"
#include "platform/linux/posix_shared_objects.h"
#include "protocol/video_bridge_layout.h"
#include "protocol/video_bridge_names.h"

int main(int argc, char** argv) {
    using namespace quivan;
    using namespace quivan::glview;
    uint16_t port_base = kDefaultVideoBridgePortBase;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], kVideoBridgePortBaseOption) != 0)
            continue;
        char* end = nullptr;
        long value = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : 0;
        if (i + 1 >= argc || *end != '\0' || value < 1 || value > 65535) {
            Log("glview: %s needs a port number from 1 to 65535", kVideoBridgePortBaseOption);
            return 2;
        }
        port_base = static_cast<uint16_t>(value);
        ++i;
    }
    const VideoBridgeNames names = VideoBridgeNamesFor(port_base);
    PosixSharedObjects objects;
    std::string why;
    auto picture_area = objects.OpenSharedMemory(names.picture_area, kVideoPictureAreaSize, &why);
    auto command_area =
        picture_area ? objects.OpenSharedMemory(names.command_area, kRendererCommandAreaSize, &why)
                     : nullptr;
    auto command_event = command_area ? objects.OpenNamedEvent(names.command_event, &why) : nullptr;
    if (!command_event) {
        Log("glview: %s", why.c_str());
        Log("glview: it shows the video of QuivanHost and is started by it, with the shared "
            "picture and command areas in place");
        return 1;
    }
    return RunRendererWindow(*picture_area, *command_area, *command_event);
}
