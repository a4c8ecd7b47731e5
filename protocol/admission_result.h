// The admission result: the one byte the host answers an admission request (17, 18) with.
#pragma once

#include <cstdint>

namespace quivan {

enum AdmissionResult : uint8_t {
    kAdmitted = 6,
    kPasswordRequired = 7,           // no password sent, allow list not in use
    kPasswordRequiredAllowList = 8,  // as 7, allow list in use
    kAsking = 9,                     // the user is asked; the final answer follows
    kAskingAllowList = 10,           // as 9, allow list in use
    kRefused = 11,
    kBlocked = 12,  // refused: allow list in use and every other phone blocked
    kWrongPassword = 13,
};

// The meaning of a result byte, for people.
const char* AdmissionResultText(uint8_t result);

// Whether the result only says that the user is being asked (9, 10): the final one follows.
bool IsInterimAdmissionResult(uint8_t result);

}  // namespace quivan
