#include "host/app/component_words.h"

#include "base/log.h"
#include "base/shared_library.h"

namespace quivan {

int RunInstallWord(bool minimised) {
    Log("install: the component checks are not part of this build; nothing to check%s",
        minimised ? " (minimised start)" : "");
    return 0;
}

int RunUninstallWord(const std::filesystem::path& library_path) {
    SharedLibrary library;
    if (!library.Load(library_path)) {
        Log("uninstall: %s not loaded (%s); nothing to do", library_path.string().c_str(),
            library.Error().c_str());
        return 0;
    }
    using UninstallDriver = int();
    if (auto* uninstall = library.FindFunction<UninstallDriver>("UninstallDriver")) {
        int result = uninstall();
        Log("uninstall: UninstallDriver returned %d", result);
    } else {
        Log("uninstall: %s has no UninstallDriver export", library_path.string().c_str());
    }
    library.Free();
    return 0;
}

}  // namespace quivan
