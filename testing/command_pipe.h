// For tests: the system's pipe from a shell command (popen), for RunCommand.
#pragma once

#include <cstdio>
#include <string>

namespace quivan::testing {

// The command's standard output to read, or null when it could not be started.
FILE* OpenCommandPipe(const std::string& command);
// Closes the pipe and waits for the command: its exit code, -1 when it did not end by itself.
int CloseCommandPipe(FILE* pipe);

}  // namespace quivan::testing
