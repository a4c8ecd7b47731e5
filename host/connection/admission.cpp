/*
 * Turns a request packet into one result byte, sends it back and, depending on that byte, starts
 * the confirmation or admits the sender. HandleRequest parses the packet and lets allow-any bypass
 * the other rules; otherwise CheckAdmission decides, reading the profile and the decision lists
 * without changing them. After an interim result the final answer is left to the confirmation.
 */
#include "host/connection/admission.h"

#include "base/log.h"

namespace quivan {

namespace {

// Equal-length byte strings compared in a time that does not depend on where they differ.
bool SameBytes(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    // Differences are gathered over the full length instead of stopping at the first one: "abd"
    // against "abc" leaves 'd' ^ 'c' = 7, which is not zero.
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

}  // namespace

uint8_t CheckAdmission(const SecurityProfile& profile, const DecisionLists& decisions,
                       const PhoneId& id, const std::optional<std::string>& password) {
    // Besides opening the list check, this flag selects the variant of later answers: 8 instead of
    // 7 for a missing password, 10 instead of 9 while asking.
    const bool allow_list = profile.IsSet(SecurityProfile::kAllowListEnabled);
    if (allow_list && profile.IsInAllowList(id))
        return kAdmitted;
    // Decisions of this run come before the password and confirmation rules, so a phone the user
    // has already answered for is not asked about again.
    if (decisions.IsAccepted(id))
        return kAdmitted;
    if (decisions.IsRefused(id))
        return kRefused;
    if (profile.IsSet(SecurityProfile::kConditional)) {
        if (profile.IsSet(SecurityProfile::kNeedPassword)) {
            // Only an absent password prompts for one; an empty password counts as sent and is
            // compared.
            if (!password)
                return allow_list ? kPasswordRequiredAllowList : kPasswordRequired;
            return SameBytes(*password, profile.Password()) ? kAdmitted : kWrongPassword;
        }
        if (profile.IsSet(SecurityProfile::kNeedConfirm)) {
            return allow_list ? kAskingAllowList : kAsking;
        }
    }
    if (profile.IsSet(SecurityProfile::kBlockAll))
        return allow_list ? kBlocked : kRefused;
    return kRefused;
}

Admission::Admission(SecurityProfile& profile, DecisionLists& decisions,
                     ConnectionConfirmation& confirmation, const AdmissionLinks& links,
                     StatusModel& status)
    : profile_(profile),
      decisions_(decisions),
      confirmation_(confirmation),
      links_(links),
      status_(status) {}

uint8_t Admission::HandleRequest(const uint8_t* packet, int length, Ipv4 sender) {
    auto request = ParseAdmissionRequest(packet, length);
    if (!request) {
        // The link byte still says where the phone expects its answer.
        const uint8_t link = AdmissionRequestLinkKind(packet, length);
        Log("admission: request of %d bytes whose fields run past its end: refused", length);
        const uint8_t refused = kRefused;
        links_.reply(link, sender, &refused, 1);
        return refused;
    }
    uint8_t result = profile_.IsSet(SecurityProfile::kAllowAny)
                         ? static_cast<uint8_t>(kAdmitted)
                         : CheckAdmission(profile_, decisions_, request->id, request->password);
    // The interim answer goes out before the question is asked, so that the phone always
    // hears 9 or 10 before the final 6 or 11.
    links_.reply(request->link_kind, sender, &result, 1);
    if (IsInterimAdmissionResult(result)) {
        ConfirmationRecord record;
        // The record carries the sender and link of this request, so the final answer reaches the
        // phone the question was about.
        record.reply_address = sender;
        record.id = request->id;
        record.name = request->name;
        record.name_length = request->name_length;
        record.link_kind = request->link_kind;
        if (!confirmation_.Start(record)) {
            Log("admission: a confirmation is already showing; this phone only hears %u", result);
        }
    }
    // Reached only for an immediate admission; a phone that was asked about is admitted later, by
    // the confirmation.
    if (result == kAdmitted) {
        links_.admit_sender(sender);
        status_.SetField(StatusField::kClientName, PhoneNameText(*request));
        status_.SetField(StatusField::kClientAddress,
                         links_.peer_text(request->link_kind, sender, 64));
        status_.SetFieldFromNarrow(StatusField::kClientVersion, request->version.c_str());
        status_.SetFieldFromNarrow(StatusField::kClientOs, request->os.c_str());
        status_.Publish();
    }
    return result;
}

}  // namespace quivan
