// For tests: shell commands that run the real tools a test compares with (ffmpeg, openssl,
// zbarimg, the phone client), built by the test from its own paths and constants.
#pragma once

#include <string>

namespace quivan::testing {

struct CommandResult {
    int exit_code = -1;  // -1 when the command could not run or ended by a signal
    std::string output;
};

enum class Captured { kOutputAndErrors, kOutputOnly };

// Runs the command in the shell and waits for it. The result's output holds what it wrote on
// standard output, and on standard error too unless only the output is captured (standard
// error then goes where this process's goes).
CommandResult RunCommand(const std::string& command,
                         Captured captured = Captured::kOutputAndErrors);
// What the command wrote on standard output.
std::string CommandOutput(const std::string& command);

}  // namespace quivan::testing
