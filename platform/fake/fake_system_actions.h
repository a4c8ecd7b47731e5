// SystemActionsPort for tests: records every launch and power request, and answers with what
// the test put in.
#pragma once

#include <set>
#include <vector>

#include "platform/system_actions.h"

namespace quivan {

class FakeSystemActions : public SystemActionsPort {
public:
    // Roles that have no program on this pretend machine.
    std::set<ProgramRole> missing_programs;
    bool power_accepted = true;

    bool LaunchProgram(ProgramRole role) override;
    bool RequestPowerAction(PowerAction action) override;

    std::vector<ProgramRole> launched;  // roles started, in order
    std::vector<ProgramRole> asked;     // every role asked for, started or not
    std::vector<PowerAction> power_requests;
};

}  // namespace quivan
