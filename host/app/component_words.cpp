/*
 * Checks the installed components through a library loaded at run time, and calls that library's
 * uninstall export. VerifyComponents gets a ComponentLibrary from its parts, runs the certificate
 * and service checks, then picks the driver check and the number of device attempts by the kind of
 * system. RunInstallWord wraps that sequence. RunUninstallWord uses SharedLibrary directly, since
 * UninstallDriver is not in the ComponentLibrary interface. Failures are logged or shown in a
 * message and do not change the exit code.
 */
#include "host/app/component_words.h"

#include "base/log.h"
#include "base/shared_library.h"
#include "base/utf16.h"
#include "install/component_exports.h"

namespace quivan {

namespace {

// Owns the loaded library together with the function pointers found in it, so the pointers are not
// used after the library is gone.
class SharedComponentLibrary : public ComponentLibrary {
public:
    explicit SharedComponentLibrary(SharedLibrary library) : library_(std::move(library)) {
        // Looked up through the member, because the parameter has already been moved from. An
        // export that is not found leaves its pointer null, which the calls below test.
        verify_certificate_ = library_.FindFunction<install::VerifyCACertFunction>("VerifyCACert");
        verify_service_ = library_.FindFunction<install::VerifyServiceFunction>("VerifyService");
        verify_driver_ = library_.FindFunction<install::VerifyDriverFunction>("VerifyDriver");
    }

    int VerifyCACert() override {
        return verify_certificate_ ? verify_certificate_() : Missing("VerifyCACert");
    }
    int VerifyService(const char16_t* service_name, const char16_t* file_name,
                      int file_name_bytes) override {
        return verify_service_ ? verify_service_(service_name, file_name, file_name_bytes)
                               : Missing("VerifyService");
    }
    int VerifyDriver() override {
        return verify_driver_ ? verify_driver_() : Missing("VerifyDriver");
    }

private:
    static int Missing(const char* name) {
        Log("component checks: the library has no %s export; skipped", name);
        return 0;
    }

    SharedLibrary library_;
    install::VerifyCACertFunction* verify_certificate_ = nullptr;
    install::VerifyServiceFunction* verify_service_ = nullptr;
    install::VerifyDriverFunction* verify_driver_ = nullptr;
};

// Waits only between attempts: 5 failures take 4 waits, 4 seconds in all, and a single attempt
// never waits.
void TryDevice(const ComponentCheckParts& parts, int attempts) {
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (parts.open_device())
            return;
        if (attempt < attempts)
            parts.wait(kDeviceRetryWait);
    }
}

}  // namespace

std::unique_ptr<ComponentLibrary> LoadComponentLibrary(const std::filesystem::path& path) {
    SharedLibrary library;
    if (!library.Load(path)) {
        Log("component checks: %s not loaded (%s)", path.string().c_str(), library.Error().c_str());
        return nullptr;
    }
    return std::make_unique<SharedComponentLibrary>(std::move(library));
}

void VerifyComponents(const ComponentCheckParts& parts) {
    std::unique_ptr<ComponentLibrary> library = parts.load_library();
    if (!library) {
        if (parts.minimised) {
            Log("component checks: skipped without %s (minimised start: no message)",
                parts.library_name.c_str());
        } else {
            parts.messages.ShowMessage(u"load " + Utf8ToUtf16(parts.library_name) + u" failed!",
                                       MessageIcon::kInformation);
        }
        return;
    }
    // The results of the checks are ignored, so a failed one does not stop those after it.
    library->VerifyCACert();
    const std::u16string& file = parts.service_file_name;
    // The size is in bytes and includes the terminating zero: a name of 19 characters gives (19 +
    // 1) * 2 = 40.
    library->VerifyService(kStartupServiceName, file.c_str(),
                           static_cast<int>((file.size() + 1) * sizeof(char16_t)));
    // The order of the operands matters: test_signing_on is not called on a 32-bit system.
    if (parts.is_64_bit && !parts.test_signing_on()) {
        TryDevice(parts, 1);
    } else {
        library->VerifyDriver();
        TryDevice(parts, kDeviceAttempts);
    }
    // The library stays loaded during the device attempts and is freed only here.
    library.reset();
}

int RunInstallWord(const ComponentCheckParts& parts) {
    VerifyComponents(parts);
    return 0;
}

int RunUninstallWord(const std::filesystem::path& library_path) {
    SharedLibrary library;
    if (!library.Load(library_path)) {
        Log("uninstall: %s not loaded (%s); nothing to do", library_path.string().c_str(),
            library.Error().c_str());
        return 0;
    }
    if (auto* uninstall =
            library.FindFunction<install::UninstallDriverFunction>("UninstallDriver")) {
        // The result is only logged; the exit code stays 0 whatever it is.
        int result = uninstall();
        Log("uninstall: UninstallDriver returned %d", result);
    } else {
        Log("uninstall: %s has no UninstallDriver export", library_path.string().c_str());
    }
    library.Free();
    return 0;
}

}  // namespace quivan
