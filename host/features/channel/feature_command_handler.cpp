/*
 * Carries out the back channel's commands by switching on the packet's code and passing the packet
 * to the file browser, the paste gatherer or the input sink. The result tells the channel whether
 * to go on: the close command and a file command that returns false end it, while an unusable or
 * unknown packet leaves it running.
 */
#include "host/features/channel/feature_command_handler.h"

#include "protocol/touch.h"

namespace quivan {

void HandleTouch(const CommandPacket& packet, FeatureInputSink& input) {
    // The packet's length bounds the count, so a packet that announces 5 contacts but carries 2
    // hands on 2.
    const TouchContacts contacts = UsableTouchContacts(packet.bytes.data(), packet.length);
    if (contacts.count > 0)
        input.Touch(contacts.records, contacts.count);
}

HandlerResult FeatureCommandHandler::Handle(const CommandPacket& packet, PhoneLink& link) {
    switch (packet.Code()) {
        case kBackList:
            return files_.List(packet, link) ? HandlerResult::kGoOn : HandlerResult::kEnd;
        case kBackFetch:
            return files_.Fetch(packet, link) ? HandlerResult::kGoOn : HandlerResult::kEnd;
        case kBackDelete:
            return files_.Delete(packet, link) ? HandlerResult::kGoOn : HandlerResult::kEnd;
        case kBackRename:
            return files_.Rename(packet, link) ? HandlerResult::kGoOn : HandlerResult::kEnd;
        case kBackClose:
            return HandlerResult::kEnd;
        case kBackPasteText:
            // Take gives a text only once it is complete; earlier chunks are kept in paste_ and
            // nothing is pasted yet.
            if (auto text = paste_.Take(packet))
                input_.PasteText(*text);
            return HandlerResult::kGoOn;
        case kBackTypeCharacters:
            // Only the characters that arrived are typed.
            for (uint8_t character : TypedCharacters(packet))
                input_.TypeCharacter(character);
            return HandlerResult::kGoOn;
        case kBackKeyboardReport:
            input_.KeyboardReport(BackChannelKeyboardReport(packet));
            return HandlerResult::kGoOn;
        case kBackTouch:
            HandleTouch(packet, input_);
            return HandlerResult::kGoOn;
        default:
            return HandlerResult::kGoOn;
    }
}

}  // namespace quivan
