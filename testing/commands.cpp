/*
 * Runs a shell command, reads its pipe to the end and only then closes it, which waits for the
 * command and yields the exit code.
 */
#include "testing/commands.h"

#include <cstdio>

#include "testing/command_pipe.h"

namespace quivan::testing {

namespace {

std::string ReadAll(FILE* pipe) {
    std::string text;
    char buffer[4096];
    size_t got = 0;
    // A short last block is still appended; the loop ends when fread returns 0.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, got);
    return text;
}

}  // namespace

CommandResult RunCommand(const std::string& command, Captured captured) {
    CommandResult result;
    FILE* pipe =
        OpenCommandPipe(captured == Captured::kOutputAndErrors ? command + " 2>&1" : command);
    if (!pipe)
        return result;
    result.output = ReadAll(pipe);
    result.exit_code = CloseCommandPipe(pipe);
    return result;
}

std::string CommandOutput(const std::string& command) {
    return RunCommand(command, Captured::kOutputOnly).output;
}

}  // namespace quivan::testing
