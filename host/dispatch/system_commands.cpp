/*
 * Turns a system command number into a program launch or a power request, and pastes text by way
 * of the clipboard. A packet is parsed to a number, looked up in a fixed table and then passed to
 * the system actions port. All power requests meet in RequestPower, where the switch that turns
 * them off is checked. Pasting takes a separate path: it sets the clipboard and then sends
 * keyboard reports through the router.
 */
#include "host/dispatch/system_commands.h"

#include <array>

#include "base/log.h"
#include "protocol/input_commands.h"

namespace quivan {
namespace {

constexpr uint8_t kLeftControlBit = 0x01;
// HID keyboard usages number the letters from A = 0x04, so V, the 22nd letter, is 0x04 + 21 =
// 0x19.
constexpr uint8_t kUsageV = 0x19;
constexpr std::chrono::milliseconds kPasteReleaseDelay{60};

}  // namespace

// Each entry fills exactly one of the two fields. RunSystemCommand relies on that: it reads the
// power action unchecked when there is no program, so an entry with both fields empty would be
// undefined behaviour.
std::optional<SystemCommandAction> SystemCommandForNumber(uint8_t number) {
    switch (number) {
        case kSystemOpenFileManager:
            return SystemCommandAction{ProgramRole::kFileManager, std::nullopt};
        case kSystemOpenMediaPlayer:
            return SystemCommandAction{ProgramRole::kMediaPlayer, std::nullopt};
        case kSystemOpenSpreadsheet:
            return SystemCommandAction{ProgramRole::kSpreadsheet, std::nullopt};
        case kSystemRestart:
            return SystemCommandAction{std::nullopt, PowerAction::kRestart};
        case kSystemPowerOff:
            return SystemCommandAction{std::nullopt, PowerAction::kPowerOff};
        case kSystemShutDown:
            return SystemCommandAction{std::nullopt, PowerAction::kShutDown};
        case kSystemOpenCalculator:
            return SystemCommandAction{ProgramRole::kCalculator, std::nullopt};
        default:
            return std::nullopt;
    }
}

SystemCommands::SystemCommands(SystemActionsPort& actions, ClipboardPort& clipboard,
                               ReportRouter& output, bool perform_power_actions, WaitFunction wait)
    : actions_(actions),
      clipboard_(clipboard),
      output_(output),
      perform_power_actions_(perform_power_actions),
      wait_(std::move(wait)) {}

void SystemCommands::RunSystemCommand(uint8_t number) {
    auto action = SystemCommandForNumber(number);
    if (!action) {
        Log("system: command %u has no action", number);
        return;
    }
    if (action->program) {
        const char* name = ProgramRoleName(*action->program);
        if (actions_.LaunchProgram(*action->program)) {
            Log("system: opened the %s", name);
        } else {
            Log("system: no %s could be opened on this machine", name);
        }
        return;
    }
    // The results are dropped here because RequestPower already logs a request that was refused or
    // not carried out.
    switch (*action->power) {
        case PowerAction::kRestart:
            RestartComputer();
            break;
        case PowerAction::kPowerOff:
            PowerOffComputer();
            break;
        case PowerAction::kShutDown:
            ShutDownComputer();
            break;
    }
}

void SystemCommands::HandleSystemCommand(const uint8_t* packet, int length) {
    // A packet that yields no number is ignored without a log line.
    if (auto number = ParseSystemCommand(packet, length))
        RunSystemCommand(*number);
}

bool SystemCommands::RestartComputer() {
    return RequestPower(PowerAction::kRestart);
}
bool SystemCommands::PowerOffComputer() {
    return RequestPower(PowerAction::kPowerOff);
}
bool SystemCommands::ShutDownComputer() {
    return RequestPower(PowerAction::kShutDown);
}

bool SystemCommands::RequestPower(PowerAction action) {
    const char* name = PowerActionName(action);
    if (!perform_power_actions_) {
        Log("system: %s asked for; not carried out (power actions are off)", name);
        return false;
    }
    // Logged before the request, so the line is written even if the machine starts going down at
    // once.
    Log("system: %s", name);
    bool accepted = actions_.RequestPowerAction(action);
    if (!accepted)
        Log("system: the system refused to %s", name);
    return accepted;
}

// Returns early when the clipboard can't be set, since Control+V would then paste whatever it held
// before. The logged size counts UTF-16 units, so a character outside the basic plane counts as
// two.
void SystemCommands::PasteText(std::u16string_view text) {
    if (!clipboard_.SetText(text)) {
        Log("system: cannot put %zu characters on the clipboard; nothing pasted", text.size());
        return;
    }
    // Each report states the full set of keys held, not a change. Byte 0 holds the modifiers and
    // the key slots start at byte 2, so the sequence is Control, then Control with V, then
    // nothing.
    std::array<uint8_t, kKeyboardReportSize> report{};
    report[0] = kLeftControlBit;
    output_.ForwardReport(kReportTypeKeyboard, report);
    report[2] = kUsageV;
    output_.ForwardReport(kReportTypeKeyboard, report);
    // Keeps both keys down for 60 ms with the default wait, and blocks the calling thread
    // meanwhile.
    wait_(kPasteReleaseDelay);
    // The all-zero report releases both keys; without it Control and V would stay down.
    report = {};
    output_.ForwardReport(kReportTypeKeyboard, report);
    Log("system: pasted %zu characters through the clipboard", text.size());
}

}  // namespace quivan
