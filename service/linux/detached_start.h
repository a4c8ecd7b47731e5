// Starts a program that outlives its starter: in a session of its own, standard input from
// /dev/null, standard output and error shared with the starter (the session's log), no other
// descriptor, signals at their defaults.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quivan::service {

// The process id, or -1 with `error` set (an errno value) when it could not be started.
pid_t StartDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                    int& error);

}  // namespace quivan::service
