/*
 * Builds the argument list and the descriptor, signal and session settings, then hands them to
 * ProcessSpawn in a single start call.
 */
#include "service/linux/detached_start.h"

#include <fcntl.h>

#include "platform/linux/process_spawn.h"

namespace quivan::service {

pid_t StartDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                    int& error) {
    // The program's path comes first, since a program expects its own name as argument 0.
    std::vector<std::string> words = {program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    ProcessSpawn spawn;
    spawn.Open(0, "/dev/null", O_RDONLY).CloseFrom(3).DefaultSignals().NewSession();
    pid_t pid = -1;
    error = spawn.Start(program.string(), std::move(words), pid);
    return error == 0 ? pid : -1;
}

}  // namespace quivan::service
