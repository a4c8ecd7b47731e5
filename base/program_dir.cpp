/*
 * Asks the system for the running program's path and drops the file name, with the current
 * directory as the fallback.
 */
#include "base/program_dir.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace quivan {

std::filesystem::path ProgramDirectory() {
#if defined(_WIN32)
    // Long enough for any path the system allows (32767 characters).
    std::wstring path(32768, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A length that fills the buffer means the path was cut, so it counts as a failure.
    if (length == 0 || length >= path.size()) {
        std::error_code error;
        return std::filesystem::current_path(error);
    }
    path.resize(length);
    return std::filesystem::path(path).parent_path();
#else
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::filesystem::current_path(error);
    return exe.parent_path();
#endif
}

}  // namespace quivan
