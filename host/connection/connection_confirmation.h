// The user's confirmation of a new phone: one question at a time on a thread of its own; the
// phone hears 6 or 11 when the user has answered, and the answer is remembered for the rest
// of the run. After a yes a second question offers the allow list.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "host/connection/admission_links.h"
#include "host/connection/decision_lists.h"
#include "host/connection/security_profile.h"
#include "platform/ui.h"

namespace quivan {

// Looks a visible text up by its key.
using TextLookup = std::function<std::u16string(std::string_view key)>;

struct ConfirmationRecord {
    Ipv4 reply_address = 0;  // the requester's own address: later datagrams do not redirect it
    PhoneId id{};
    std::array<uint8_t, 256> name{};
    uint8_t name_length = 0;
    uint8_t link_kind = 0;
};

class ConnectionConfirmation {
public:
    ConnectionConfirmation(ConfirmationQuestionPort& question, TextLookup texts,
                           SecurityProfile& profile, DecisionLists& decisions,
                           const AdmissionLinks& links);
    ~ConnectionConfirmation();

    // Starts a confirmation unless one is running; false when one is.
    bool Start(const ConfirmationRecord& record);
    bool IsRunning() const { return running_.load(); }
    // Withdraws an open question (as a no) and joins the thread.
    void Stop();

private:
    void Run(ConfirmationRecord record);
    void Answer(const ConfirmationRecord& record, uint8_t result);
    std::u16string ButtonText(std::string_view key) const;

    ConfirmationQuestionPort& question_;
    TextLookup texts_;
    SecurityProfile& profile_;
    DecisionLists& decisions_;
    const AdmissionLinks& links_;
    std::mutex thread_lock_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
};

}  // namespace quivan
