/*
 * Loads, searches and frees libraries through dlopen. Load drops the library held before, so
 * addresses found in it must no longer be used.
 */
#include "base/shared_library.h"

#include <dlfcn.h>

namespace quivan {

bool SharedLibrary::Load(const std::filesystem::path& path) {
    Free();
    // RTLD_NOW makes an unresolved symbol fail here, not at a later call.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* reason = dlerror();
        error_ = reason ? reason : "dlopen failed";
    }
    return handle_ != nullptr;
}

void SharedLibrary::Free() {
    if (!handle_)
        return;
    dlclose(handle_);
    handle_ = nullptr;
}

void* SharedLibrary::Find(const char* name) const {
    if (!handle_)
        return nullptr;
    return dlsym(handle_, name);
}

std::string SharedLibrary::FileName(const std::string& name) {
    return name + ".so";
}

}  // namespace quivan
