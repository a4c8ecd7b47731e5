/*
 * Maps a result byte to a text for people and tells interim answers from final ones. Both
 * functions take a plain byte, so a value outside the enum is accepted: it reads as unknown and
 * counts as not interim.
 */
#include "protocol/admission_result.h"

namespace quivan {

// Returns string literals, which the caller may keep but must not free.
const char* AdmissionResultText(uint8_t result) {
    switch (result) {
        case kAdmitted:
            return "admitted";
        case kPasswordRequired:
            return "a password is required";
        case kPasswordRequiredAllowList:
            return "a password is required (allow list in use)";
        case kAsking:
            return "the user is being asked";
        case kAskingAllowList:
            return "the user is being asked (allow list in use)";
        case kRefused:
            return "refused";
        case kBlocked:
            return "refused: only phones in the allow list may connect";
        case kWrongPassword:
            return "wrong password";
        default:
            return "unknown answer";
    }
}

bool IsInterimAdmissionResult(uint8_t result) {
    return result == kAsking || result == kAskingAllowList;
}

}  // namespace quivan
