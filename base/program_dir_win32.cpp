/*
 * Takes the running program's path from Windows and drops the file name; the current directory
 * stands in when the call fails or the path is cut.
 */
#include "base/program_dir.h"

#include <windows.h>

namespace quivan {

std::filesystem::path ProgramDirectory() {
    // Long enough for any path the system allows (32767 characters).
    std::wstring path(32768, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size()) {
        std::error_code error;
        return std::filesystem::current_path(error);
    }
    // Drops the unused zeros, which would otherwise stay in the path.
    path.resize(length);
    return std::filesystem::path(path).parent_path();
}

std::string ProgramFileName(const std::string& name) {
    return name + ".exe";
}

}  // namespace quivan
