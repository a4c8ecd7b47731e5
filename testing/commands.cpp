#include "testing/commands.h"

#include <cstdio>

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace quivan::testing {

namespace {

FILE* OpenPipe(const std::string& command) {
#if defined(_WIN32)
    return _popen(command.c_str(), "r");
#else
    return popen(command.c_str(), "r");
#endif
}

// The command's exit code, -1 when it did not end by itself.
int ClosePipe(FILE* pipe) {
#if defined(_WIN32)
    return _pclose(pipe);
#else
    const int status = pclose(pipe);
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

std::string ReadAll(FILE* pipe) {
    std::string text;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, got);
    return text;
}

}  // namespace

CommandResult RunCommand(const std::string& command, Captured captured) {
    CommandResult result;
    FILE* pipe = OpenPipe(captured == Captured::kOutputAndErrors ? command + " 2>&1" : command);
    if (!pipe)
        return result;
    result.output = ReadAll(pipe);
    result.exit_code = ClosePipe(pipe);
    return result;
}

std::string CommandOutput(const std::string& command) {
    return RunCommand(command, Captured::kOutputOnly).output;
}

}  // namespace quivan::testing
