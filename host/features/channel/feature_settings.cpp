#include "host/features/channel/feature_settings.h"

#include "base/byte_order.h"

namespace quivan {

namespace {
int ReadInt(const CommandPacket& packet, size_t offset) {
    return static_cast<int>(ReadBE32(packet.bytes.data() + offset));
}
}  // namespace

FeatureSettings FeatureSettingsFromCommand(const CommandPacket& packet) {
    FeatureSettings settings;
    switch (packet.Code()) {
        case kCmdScreenStream:
            settings.screen = true;
            settings.codec = packet.bytes[2];
            settings.width = ReadInt(packet, 3);
            settings.height = ReadInt(packet, 7);
            settings.rate = ReadInt(packet, 11);
            break;
        case kCmdVideoFromPhone:
            settings.video = true;
            settings.codec = packet.bytes[2];
            break;
        case kCmdPresentation:
            settings.presentation = true;
            settings.width = ReadInt(packet, 2);
            settings.height = ReadInt(packet, 6);
            break;
        default:
            break;
    }
    return settings;
}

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
