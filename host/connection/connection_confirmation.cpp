/*
 * Puts the question about a new phone to the user and carries the answer to the decision lists,
 * the phone and, after a second yes, the allow list. Start hands a copy of the record to a thread
 * executing Run, which clears running_ when it is done. Once Stop has set stopping_, no further
 * confirmation starts.
 */
#include "host/connection/connection_confirmation.h"

#include "base/log.h"
#include "base/utf16.h"
#include "protocol/admission_result.h"
#include "protocol/link_kind.h"

namespace quivan {

ConnectionConfirmation::ConnectionConfirmation(ConfirmationQuestionPort& question, TextLookup texts,
                                               SecurityProfile& profile, DecisionLists& decisions,
                                               const AdmissionLinks& links)
    : question_(question),
      texts_(std::move(texts)),
      profile_(profile),
      decisions_(decisions),
      links_(links) {}

ConnectionConfirmation::~ConnectionConfirmation() {
    Stop();
}

bool ConnectionConfirmation::Start(const ConfirmationRecord& record) {
    std::lock_guard lock(thread_lock_);
    if (running_.load() || stopping_.load())
        return false;
    // running_ is cleared shortly before the thread ends, so a finished thread may still be
    // joinable here. Assigning over a joinable std::thread would terminate the program.
    if (thread_.joinable())
        thread_.join();  // the last one has ended
    running_.store(true);
    thread_ = std::thread([this, record] { Run(record); });
    return true;
}

void ConnectionConfirmation::Stop() {
    // Set before the question is withdrawn, so that Run, once AskYesNo returns, sees the stop and
    // treats even a yes as a refusal.
    stopping_.store(true);
    question_.CancelQuestions();
    std::lock_guard lock(thread_lock_);
    if (thread_.joinable())
        thread_.join();
}

std::u16string ConnectionConfirmation::ButtonText(std::string_view key) const {
    std::u16string text = texts_(key);
    // Keeps the first line only: "Yes\r\nmore" becomes "Yes".
    auto line_break = text.find_first_of(u"\r\n");
    if (line_break != std::u16string::npos)
        text.resize(line_break);
    return text;
}

void ConnectionConfirmation::Run(ConfirmationRecord record) {
    const std::u16string name = Utf16LeBytesToString(record.name.data(), record.name_length);
    const std::u16string yes = ButtonText("IDS_CONFIRM_YES");
    const std::u16string no = ButtonText("IDS_CONFIRM_NO");
    bool admitted = question_.AskYesNo(texts_("IDS_CONNECTIONCONFIRM_TITLE"),
                                       name + u" " + texts_("IDS_CONNECTIONCONFIRM_MSG"), yes, no);
    if (stopping_.load())
        admitted = false;
    // The decision is recorded before the phone hears it: its next request or command may
    // arrive at once.
    if (admitted) {
        // Only the Wi-Fi datagram link passes on the phone's address; other links pass 0.
        links_.admit_sender(record.link_kind == kLinkWifiDatagram ? record.reply_address : 0);
        decisions_.Accept(record.id);
        Answer(record, kAdmitted);
        // Asked after the phone has its answer, so it need not wait for this one. running_ stays
        // true meanwhile, so Start turns other requests away until the user replies.
        bool add = question_.AskYesNo(texts_("IDS_CONFIRM_ADDTOALLOWLIST_TITLE"),
                                      texts_("IDS_CONFIRM_ADDTOALLOWLIST_MSG1") + u" " + name +
                                          u" " + texts_("IDS_CONFIRM_ADDTOALLOWLIST_MSG2"),
                                      yes, no);
        if (add && !stopping_.load())
            profile_.AddToAllowList(record.id, record.name);
    } else {
        decisions_.Refuse(record.id);
        Answer(record, kRefused);
    }
    // A new request may start the next confirmation as soon as this one is reported done.
    running_.store(false);
    Log("confirmation: %s %s", Utf16ToUtf8(name).c_str(), admitted ? "accepted" : "refused");
}

void ConnectionConfirmation::Answer(const ConfirmationRecord& record, uint8_t result) {
    links_.reply(record.link_kind, record.reply_address, &result, 1);
}

}  // namespace quivan
