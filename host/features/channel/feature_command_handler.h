// The feature command handler: the back channel's commands (phone to host, see
// protocol/back_channel.h), on the feature connection or, for a main-link channel, on the main
// link: the file browser's, close, paste text, type characters, a keyboard report and touch.
// Every other code is ignored.
#pragma once

#include "host/connection/phone_link.h"
#include "host/features/channel/feature_input_sink.h"
#include "host/features/channel/text_paste.h"
#include "host/features/files/file_browser.h"
#include "protocol/back_channel.h"
#include "protocol/command_packet.h"

namespace quivan {

enum class HandlerResult { kGoOn, kEnd };

// Touch (back-channel 10, main-link 20): only the contacts that arrived whole are handed on, at
// most 20; nothing when there are none.
void HandleTouch(const CommandPacket& packet, FeatureInputSink& input);

class FeatureCommandHandler {
public:
    FeatureCommandHandler(FileBrowser& files, TextPaste& paste, FeatureInputSink& input)
        : files_(files), paste_(paste), input_(input) {}

    // packet: the whole record (zero past its length). kEnd for the close command and
    // whenever a send to the link failed.
    HandlerResult Handle(const CommandPacket& packet, PhoneLink& link);

    FeatureInputSink& Input() { return input_; }

private:
    FileBrowser& files_;
    TextPaste& paste_;
    FeatureInputSink& input_;
};

}  // namespace quivan
