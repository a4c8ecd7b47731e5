/*
 * Runs a shell command through popen and takes the exit code out of the wait status from pclose.
 */
#include "testing/command_pipe.h"

#include <sys/wait.h>

namespace quivan::testing {

FILE* OpenCommandPipe(const std::string& command) {
    return popen(command.c_str(), "r");
}

int CloseCommandPipe(FILE* pipe) {
    const int status = pclose(pipe);
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace quivan::testing
