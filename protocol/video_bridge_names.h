// The names of the video bridge's shared objects for one host. The host on the default port
// base uses the plain names; a host on another port base (a second host of the same user, a
// test) adds the port base to each, so that two hosts never share a renderer's objects. The
// host tells glview the port base with "--port-base N" on its command line.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/video_bridge_layout.h"

namespace quivan {

inline constexpr uint16_t kDefaultVideoBridgePortBase = 28451;
inline constexpr char kVideoBridgePortBaseOption[] = "--port-base";

struct VideoBridgeNames {
    std::string picture_area = kVideoPictureAreaName;
    std::string command_area = kRendererCommandAreaName;
    std::string command_event = kRendererCommandEventName;
};

inline VideoBridgeNames VideoBridgeNamesFor(uint16_t port_base) {
    VideoBridgeNames names;
    if (port_base != kDefaultVideoBridgePortBase) {
        const std::string suffix = "_" + std::to_string(port_base);
        names.picture_area += suffix;
        names.command_area += suffix;
        names.command_event += suffix;
    }
    return names;
}

}  // namespace quivan
