/*
 * Runs a shell command through _popen and hands on the result of _pclose unchanged.
 */
#include "testing/command_pipe.h"

namespace quivan::testing {

FILE* OpenCommandPipe(const std::string& command) {
    return _popen(command.c_str(), "r");
}

int CloseCommandPipe(FILE* pipe) {
    return _pclose(pipe);
}

}  // namespace quivan::testing
