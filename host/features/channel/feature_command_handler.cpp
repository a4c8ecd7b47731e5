#include "host/features/channel/feature_command_handler.h"

#include <algorithm>

#include "base/byte_order.h"

namespace quivan {

namespace {
// Command 8: the count at bytes 1-4, one byte per character from byte 5.
constexpr int kCharactersOffset = 5;
// Touch: the count at byte 1, records from byte 2.
constexpr int kContactsOffset = 2;
}  // namespace

void HandleTouch(const CommandPacket& packet, FeatureInputSink& input) {
    const int announced = packet.bytes[1];
    const int length = std::min(packet.length, CommandPacket::kSize);
    const int present = std::max(0, length - kContactsOffset) / kContactRecordSize;
    const int count = std::min({announced, present, kMaxTouchContacts});
    if (count > 0)
        input.Touch(packet.bytes.data() + kContactsOffset, count);
}

HandlerResult FeatureCommandHandler::Handle(const CommandPacket& packet, CNetwork& link) {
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
            if (auto text = paste_.Take(packet))
                input_.PasteText(*text);
            return HandlerResult::kGoOn;
        case kBackTypeCharacters: {
            // Only the characters that arrived are typed.
            const uint32_t announced = ReadBE32(packet.bytes.data() + 1);
            const int length = std::min(packet.length, CommandPacket::kSize);
            const int present = std::max(0, length - kCharactersOffset);
            const int count = static_cast<int>(std::min<uint32_t>(announced, present));
            for (int i = 0; i < count; ++i)
                input_.TypeCharacter(packet.bytes[kCharactersOffset + i]);
            return HandlerResult::kGoOn;
        }
        case kBackKeyboardReport: {
            std::array<uint8_t, 8> report;
            std::copy_n(packet.bytes.begin() + 1, report.size(), report.begin());
            input_.KeyboardReport(report);
            return HandlerResult::kGoOn;
        }
        case kBackTouch:
            HandleTouch(packet, input_);
            return HandlerResult::kGoOn;
        default:
            return HandlerResult::kGoOn;
    }
}

}  // namespace quivan
