/*
 * Turns a start command into the settings of a feature channel and names the chosen feature for
 * logs. At most one feature flag is set, and fields a case does not copy keep their defaults.
 */
#include "host/features/channel/feature_settings.h"

#include "protocol/feature_start.h"

namespace quivan {

FeatureSettings FeatureSettingsFromCommand(const CommandPacket& packet) {
    const FeatureStart start = ParseFeatureStart(packet);
    FeatureSettings settings;
    switch (start.command) {
        case kCmdScreenStream:
            settings.screen = true;
            settings.codec = start.codec;
            settings.width = static_cast<int>(start.width);
            settings.height = static_cast<int>(start.height);
            settings.rate = static_cast<int>(start.rate);
            break;
        case kCmdVideoFromPhone:
            settings.video = true;
            settings.codec = start.codec;
            break;
        // Codec and rate stay 0 here, even if the parsed command holds other values.
        case kCmdPresentation:
            settings.presentation = true;
            settings.width = static_cast<int>(start.width);
            settings.height = static_cast<int>(start.height);
            break;
        // Command 12 lands here too: with no flag set, FeatureName falls through to the file
        // browser.
        default:
            break;
    }
    return settings;
}

// Returns string literals, so the result outlives the settings.
const char* FeatureName(const FeatureSettings& settings) {
    if (settings.screen)
        return "screen stream";
    if (settings.video)
        return "video from the phone";
    if (settings.presentation)
        return "presentation";
    return "file browser";
}

}  // namespace quivan
