/*
 * Start runs a thread that passes each packet taken from the queue to Dispatch, which checks the
 * code and the sender before it acts. The phone's texts are kept under texts_lock_, so Texts may
 * be called from other threads; replies, status updates and handlers run after that lock is
 * released. The handlers and the take gate are read without a lock, which is why they have to be
 * in place before Start.
 */
#include "host/dispatch/command_dispatcher.h"

#include "base/log.h"
#include "host/connection/consume_queue.h"
#include "protocol/reply_bytes.h"

namespace quivan {

CommandDispatcher::CommandDispatcher(PacketQueue& command_queue, ManualResetEvent& dispatcher_event,
                                     AdmittedSenders& admitted, ReplyLinks& replies,
                                     StatusModel& status)
    : queue_(command_queue),
      event_(dispatcher_event),
      admitted_(admitted),
      replies_(replies),
      status_(status) {}

CommandDispatcher::~CommandDispatcher() {
    // Destroying a std::thread that is still joinable ends the process. After an explicit Stop
    // this second call finds nothing to join.
    Stop();
}

void CommandDispatcher::SetHandler(uint8_t code, Handler handler) {
    // Codes from 24 up have no slot in the table; setting a handler for one does nothing.
    if (code < kCommandCodeCount)
        handlers_[code] = std::move(handler);
}

void CommandDispatcher::Start() {
    thread_ = std::thread([this] { Run(); });
}

void CommandDispatcher::Stop() {
    // The flag is set before the event, so a thread woken by the event can already see it; in the
    // other order it could wake, read false and go back to waiting.
    stopping_.store(true);
    event_.Set();
    if (thread_.joinable())
        thread_.join();
}

void CommandDispatcher::Run() {
    ConsumeQueue(
        queue_, event_, stopping_,
        [this](const CommandPacket& packet) {
            Dispatch(packet);
            return true;
        },
        may_take_);
}

bool CommandDispatcher::NeedsAdmission(uint8_t code) {
    switch (code) {
        case kCmdNameText0:
        case kCmdNameText1:
        case kCmdClientOsText:
        case kCmdPing:
        case kCmdClientVersionText:
        case kCmdStartUpdateServer:
        case kCmdDiscovery:
        case kCmdConnectWithPassword:
        case kCmdConnectWithoutPassword:
            return false;
        // Admission is the default, so a new command code stays closed to strangers until it is
        // listed above.
        default:
            return true;
    }
}

void CommandDispatcher::Dispatch(const CommandPacket& packet) {
    const uint8_t code = packet.Code();
    if (trace_) {
        Log("received command %u (%d bytes) from %s", code, packet.length,
            packet.sender ? FormatIpv4(packet.sender).c_str() : "the Bluetooth link");
    }
    // Besides ignoring unknown codes, this keeps the handlers_[code] lookups below within the
    // table.
    if (code >= kCommandCodeCount)
        return;
    if (NeedsAdmission(code) && !admitted_.IsAdmittedSender(packet.sender)) {
        Log("dispatch: command %u from %s dropped: sender not admitted", code,
            packet.sender ? FormatIpv4(packet.sender).c_str() : "the Bluetooth link");
        return;
    }
    switch (code) {
        case kCmdNameText0: {
            std::lock_guard lock(texts_lock_);
            StoreText(packet, texts_.name0);
        }
            ReplyByte(packet, kReplyTextStored);
            return;
        // Only this text updates the shown name, as text 1, a space, text 0: "Alpha" stored as
        // text 0 and then "Beta" as text 1 give "Beta Alpha". If text 1 comes first, the second
        // half is whatever name0 holds at that moment, and a later text 0 does not refresh the
        // status.
        case kCmdNameText1: {
            std::string name;
            {
                std::lock_guard lock(texts_lock_);
                StoreText(packet, texts_.name1);
                name = texts_.name1 + " " + texts_.name0;
            }
            ReplyByte(packet, kReplyTextStored);
            status_.SetFieldFromNarrow(StatusField::kClientName, name);
            status_.SetField(StatusField::kClientAddress,
                             replies_.PeerText(packet.LinkByte(), packet.sender, 64));
            status_.Publish();
            return;
        }
        case kCmdClientOsText:
        case kCmdClientVersionText: {
            const bool is_os = code == kCmdClientOsText;
            // The text is copied under the lock so that the status update below works on the copy
            // without holding it.
            std::string text;
            {
                std::lock_guard lock(texts_lock_);
                std::string& destination = is_os ? texts_.os : texts_.version;
                StoreText(packet, destination);
                text = destination;
            }
            // The version text gets no acknowledgement here; it goes on to its handler instead.
            if (is_os)
                ReplyByte(packet, kReplyTextStored);
            status_.SetFieldFromNarrow(is_os ? StatusField::kClientOs : StatusField::kClientVersion,
                                       text);
            status_.Publish();
            // By now the text is stored and texts_lock_ is free, so the handler can call Texts
            // without deadlocking on the non-recursive mutex.
            if (!is_os && handlers_[code])
                handlers_[code](packet);
            return;
        }
        case kCmdPing:
            ReplyByte(packet, kReplyPing);
            return;
        default:
            // Calling an empty std::function throws, so a code without a handler is skipped.
            if (handlers_[code])
                handlers_[code](packet);
            return;
    }
}

void CommandDispatcher::StoreText(const CommandPacket& packet, std::string& destination) {
    destination = CommandText(packet);
}

void CommandDispatcher::ReplyByte(const CommandPacket& packet, uint8_t byte) {
    // The packet itself names the link to answer on, so the reply takes the link byte and the
    // sender from it.
    replies_.Reply(packet.LinkByte(), packet.sender, &byte, 1);
}

ClientTexts CommandDispatcher::Texts() const {
    std::lock_guard lock(texts_lock_);
    // The copy is finished before the lock is released, so a text that is just being stored is not
    // seen half written.
    return texts_;
}

}  // namespace quivan
