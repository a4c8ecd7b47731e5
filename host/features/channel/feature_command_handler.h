// The feature command handler: the back channel's commands (phone to host), on the feature
// connection or, for a main-link channel, on the main link. Byte 0 is the command:
//   0 list, 1 fetch, 2 delete, 5 rename   the file browser
//   6                                     close: the channel ends
//   7                                     paste text (chunked)
//   8                                     type characters
//   9                                     keyboard report
//   10                                    touch
// Every other code is ignored.
#pragma once

#include "host/connection/network.h"
#include "host/dispatch/command_packet.h"
#include "host/features/channel/feature_input_sink.h"
#include "host/features/channel/text_paste.h"
#include "host/features/files/file_browser.h"

namespace quivan {

enum class HandlerResult { kGoOn, kEnd };

enum BackChannelCommand : uint8_t {
    kBackList = 0,
    kBackFetch = 1,
    kBackDelete = 2,
    kBackRename = 5,
    kBackClose = 6,
    kBackPasteText = 7,
    kBackTypeCharacters = 8,
    kBackKeyboardReport = 9,
    kBackTouch = 10,
};

// Touch (back-channel 10, main-link 20): byte 1 the contact count, records from byte 2. Only
// the contacts that arrived whole are handed on, at most 20; nothing when there are none.
void HandleTouch(const CommandPacket& packet, FeatureInputSink& input);

class FeatureCommandHandler {
public:
    FeatureCommandHandler(FileBrowser& files, TextPaste& paste, FeatureInputSink& input)
        : files_(files), paste_(paste), input_(input) {}

    // packet: the whole record (zero past its length). kEnd for the close command and
    // whenever a send to the link failed.
    HandlerResult Handle(const CommandPacket& packet, CNetwork& link);

    FeatureInputSink& Input() { return input_; }

private:
    FileBrowser& files_;
    TextPaste& paste_;
    FeatureInputSink& input_;
};

}  // namespace quivan
