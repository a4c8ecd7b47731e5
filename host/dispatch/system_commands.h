// Commands that act on the computer as a whole: opening well-known programs and the power
// actions of the system command (command 15), and pasting text through the clipboard.
// Programs are picked by number from a fixed table; nothing the phone sends names a program.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/dispatch/input_emulation.h"
#include "host/dispatch/report_router.h"
#include "platform/clipboard.h"
#include "platform/system_actions.h"

namespace quivan {

// What one system command number does: open the program of a role, or a power action.
struct SystemCommandAction {
    std::optional<ProgramRole> program;
    std::optional<PowerAction> power;
};

// The action of a system command number; nothing for numbers that have none.
std::optional<SystemCommandAction> SystemCommandForNumber(uint8_t number);

class SystemCommands {
public:
    using WaitFunction = InputEmulation::WaitFunction;

    // Without perform_power_actions a power action is logged and not requested (for tests and
    // trial runs). `wait` holds the thread between the paste's key reports.
    SystemCommands(SystemActionsPort& actions, ClipboardPort& clipboard, ReportRouter& output,
                   bool perform_power_actions, WaitFunction wait = InputEmulation::DefaultWait);

    // The table of SystemCommandForNumber; other numbers do nothing.
    void RunSystemCommand(uint8_t number);
    // Command 15 as the dispatcher receives it: byte 1 is the number.
    void HandleSystemCommand(const uint8_t* packet, int length);

    // True when the system accepted the request (never when power actions are off).
    bool RestartComputer();
    bool PowerOffComputer();
    bool ShutDownComputer();

    // Puts the text on the clipboard, then presses Control+V with three keyboard reports
    // (through the virtual device when it is present). Nothing is pressed when the
    // clipboard cannot be set.
    void PasteText(std::u16string_view text);

private:
    bool RequestPower(PowerAction action);

    SystemActionsPort& actions_;
    ClipboardPort& clipboard_;
    ReportRouter& output_;
    bool perform_power_actions_;
    WaitFunction wait_;
};

}  // namespace quivan
