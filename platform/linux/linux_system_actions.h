// SystemActionsPort on Linux: programs from PATH (ProgramLauncher), power actions through
// logind (LogindPower).
#pragma once

#include "platform/linux/logind_power.h"
#include "platform/linux/program_launcher.h"
#include "platform/system_actions.h"

namespace quivan {

class LinuxSystemActions : public SystemActionsPort {
public:
    bool LaunchProgram(ProgramRole role) override { return launcher_.Launch(role); }
    bool RequestPowerAction(PowerAction action) override { return power_.Request(action); }

private:
    ProgramLauncher launcher_;
    LogindPower power_;
};

}  // namespace quivan
