// What a start command (12, 19, 21 or 23) asks of a feature channel.
#pragma once

#include <cstdint>

#include "protocol/command_packet.h"

namespace quivan {

struct FeatureSettings {
    bool screen = false;        // 19: the screen stream
    int codec = 0;              // screen: 0 tile difference, else H.264; video: must be non-zero
    bool video = false;         // 21: video from the phone
    bool presentation = false;  // 23: presentation control
    int rate = 0;               // frames per second, or bits per second with H.264
    int width = 640;            // wanted picture or slide width
    int height = 480;
};

// The settings of a start command; a packet of another code asks for the file browser.
FeatureSettings FeatureSettingsFromCommand(const CommandPacket& packet);

// Which feature the settings name, for logs.
const char* FeatureName(const FeatureSettings& settings);

}  // namespace quivan
