// SystemActionsPort: acts on the computer as a whole: opens the program that fills a
// well-known role, and restarts or stops the machine.
#pragma once

namespace quivan {

// The programs a phone may ask for, by what they are for; each platform has its own table of
// the programs that fill a role.
enum class ProgramRole {
    kFileManager,  // the file manager, showing the computer's top (drives, or "/")
    kMediaPlayer,
    kSpreadsheet,
    kCalculator,
};

enum class PowerAction {
    kRestart,
    kPowerOff,
    kShutDown,  // halt without switching the power off, where the system tells the two apart
};

const char* ProgramRoleName(ProgramRole role);
const char* PowerActionName(PowerAction action);

class SystemActionsPort {
public:
    virtual ~SystemActionsPort() = default;
    // Starts the program of the role without waiting for it; false when no program fills the
    // role on this machine or it could not be started.
    virtual bool LaunchProgram(ProgramRole role) = 0;
    // Asks the system to carry out the action at once, closing applications without asking
    // the user; true when the system accepted the request.
    virtual bool RequestPowerAction(PowerAction action) = 0;
};

inline const char* ProgramRoleName(ProgramRole role) {
    switch (role) {
        case ProgramRole::kFileManager:
            return "file manager";
        case ProgramRole::kMediaPlayer:
            return "media player";
        case ProgramRole::kSpreadsheet:
            return "spreadsheet";
        case ProgramRole::kCalculator:
            return "calculator";
    }
    return "?";
}

inline const char* PowerActionName(PowerAction action) {
    switch (action) {
        case PowerAction::kRestart:
            return "restart";
        case PowerAction::kPowerOff:
            return "power off";
        case PowerAction::kShutDown:
            return "shut down";
    }
    return "?";
}

}  // namespace quivan
