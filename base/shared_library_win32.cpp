/*
 * Loads, searches and frees libraries through the Win32 module calls. Load first frees the library
 * held before, which ends the use of addresses Find gave out from it.
 */
#include "base/shared_library.h"

#include <windows.h>

namespace quivan {

bool SharedLibrary::Load(const std::filesystem::path& path) {
    Free();
    handle_ = reinterpret_cast<void*>(LoadLibraryW(path.wstring().c_str()));
    // Only a failed load writes the text, with the thread's error code as a decimal number.
    if (!handle_)
        error_ = "LoadLibraryW failed with error " + std::to_string(GetLastError());
    return handle_ != nullptr;
}

void SharedLibrary::Free() {
    if (!handle_)
        return;
    FreeLibrary(reinterpret_cast<HMODULE>(handle_));
    handle_ = nullptr;
}

void* SharedLibrary::Find(const char* name) const {
    if (!handle_)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle_), name));
}

std::string SharedLibrary::FileName(const std::string& name) {
    return name + ".dll";
}

}  // namespace quivan
