// Admission: the answer to a phone's request to connect, from the security profile and the
// decisions the user made during this run; the user is asked through the confirmation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/connection/admission_links.h"
#include "host/connection/connection_confirmation.h"
#include "host/connection/decision_lists.h"
#include "host/connection/security_profile.h"
#include "host/status/status_model.h"
#include "protocol/admission_request.h"
#include "protocol/admission_result.h"

namespace quivan {

// The checks after allow-any, in order; the first that matches decides.
uint8_t CheckAdmission(const SecurityProfile& profile, const DecisionLists& decisions,
                       const PhoneId& id, const std::optional<std::string>& password);

class Admission {
public:
    Admission(SecurityProfile& profile, DecisionLists& decisions,
              ConnectionConfirmation& confirmation, const AdmissionLinks& links,
              StatusModel& status);

    // Handles commands 17 and 18 (packet as received, from sender); returns the result sent.
    uint8_t HandleRequest(const uint8_t* packet, int length, Ipv4 sender);

private:
    SecurityProfile& profile_;
    DecisionLists& decisions_;
    ConnectionConfirmation& confirmation_;
    const AdmissionLinks& links_;
    StatusModel& status_;
};

}  // namespace quivan
