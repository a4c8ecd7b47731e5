/*
 * Follows the /proc/self/exe link to the running program; the current directory stands in when the
 * link cannot be read.
 */
#include "base/program_dir.h"

namespace quivan {

std::filesystem::path ProgramDirectory() {
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::filesystem::current_path(error);
    return exe.parent_path();
}

std::string ProgramFileName(const std::string& name) {
    return name;
}

}  // namespace quivan
