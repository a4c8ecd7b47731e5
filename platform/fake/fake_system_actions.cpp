/*
 * Logs each request before answering it, so refused ones are recorded too; only successful
 * launches also reach launched.
 */
#include "platform/fake/fake_system_actions.h"

namespace quivan {

bool FakeSystemActions::LaunchProgram(ProgramRole role) {
    asked.push_back(role);
    if (missing_programs.count(role) != 0)
        return false;
    launched.push_back(role);
    return true;
}

bool FakeSystemActions::RequestPowerAction(PowerAction action) {
    power_requests.push_back(action);
    return power_accepted;
}

}  // namespace quivan
