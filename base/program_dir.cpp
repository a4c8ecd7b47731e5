#include "base/program_dir.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace quivan {

std::filesystem::path ProgramDirectory() {
#if defined(_WIN32)
    wchar_t path[32768];
    DWORD length = GetModuleFileNameW(nullptr, path, 32768);
    return std::filesystem::path(std::wstring(path, length)).parent_path();
#else
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::filesystem::current_path(error);
    return exe.parent_path();
#endif
}

}  // namespace quivan
