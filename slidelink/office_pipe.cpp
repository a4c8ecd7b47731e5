/*
 * Picks the pipe to connect to and maps a name to its socket file under the caller's uid, asking
 * about that file with lstat so that no connection is opened here.
 */
#include "slidelink/office_pipe.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace quivan::slidelink {

bool IsValidOfficePipeName(std::string_view name) {
    if (name.empty() || name.size() > 64)
        return false;
    for (char c : name) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                             (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

std::string OfficePipeName() {
    const char* chosen = std::getenv(kOfficePipeVariable);
    if (chosen != nullptr && IsValidOfficePipeName(chosen))
        return chosen;
    const std::string per_user = kOfficePipeDefaultName + ("_" + std::to_string(::getuid()));
    struct stat status {};
    // lstat does not follow links, so a symbolic link at this path fails S_ISSOCK even when it
    // leads to a socket, and the default name is returned.
    if (::lstat(OfficePipeSocketPath(per_user).c_str(), &status) == 0 && S_ISSOCK(status.st_mode))
        return per_user;
    return kOfficePipeDefaultName;
}

std::string OfficePipeSocketPath(std::string_view name) {
    return "/tmp/OSL_PIPE_" + std::to_string(::getuid()) + "_" + std::string(name);
}

bool OfficePipeIsForeign(std::string_view name) {
    struct stat status {};
    if (::lstat(OfficePipeSocketPath(name).c_str(), &status) != 0)
        return false;
    return status.st_uid != ::getuid();
}

}  // namespace quivan::slidelink
