// install.so: the component checks on Linux. There is no signed driver and no certificate
// to install: the gamepad goes to a hidraw device when one is present, to the arrow keys
// otherwise. What remains is the startup program's autostart entry. No exception leaves an
// export.
#include <cerrno>
#include <optional>
#include <string>

#include "base/library_export.h"
#include "base/log.h"
#include "base/program_dir.h"
#include "base/utf16.h"
#include "install/component_exports.h"
#include "install/linux/autostart_check.h"

#define INSTALL_EXPORT extern "C" QUIVAN_EXPORT

namespace {

// The text of at most `units` UTF-16 units, which must hold its terminator.
std::optional<std::u16string> BoundedText(const char16_t* text, int units) {
    if (!text || units <= 0)
        return std::nullopt;
    for (int i = 0; i < units; ++i) {
        if (text[i] == u'\0')
            return std::u16string(text, static_cast<size_t>(i));
    }
    return std::nullopt;
}

}  // namespace

INSTALL_EXPORT int VerifyDriver() {
    quivan::Log(
        "install: no gamepad driver to install on Linux: the gamepad uses the hidraw device "
        "when one is present, else the arrow keys");
    return 1;
}

INSTALL_EXPORT int UninstallDriver() {
    quivan::Log(
        "install: no gamepad driver to remove on Linux, and no startup program to stop (it runs "
        "only at log-on)");
    return 1;
}

INSTALL_EXPORT int VerifyCACert() {
    quivan::Log("install: no driver certificate to trust on Linux");
    return 1;
}

INSTALL_EXPORT int VerifyFont(const char16_t*, const char16_t*) {
    quivan::Log("install: fonts come from the system's font packages on Linux; none installed");
    return 0;
}

INSTALL_EXPORT int VerifyService(const char16_t* service_name, const char16_t* file_name,
                                 int file_name_bytes) {
    try {
        const std::filesystem::path directory = quivan::ProgramDirectory();
        if (directory.empty())
            return 0;
        const auto file = BoundedText(file_name, file_name_bytes / 2);
        if (!file || file->empty()) {
            quivan::Log("install: VerifyService was given no file name within %d bytes",
                        file_name_bytes);
            return EINVAL;
        }
        const auto name = BoundedText(service_name, 256);
        quivan::Log("install: checking the start at log-on of %s",
                    name ? quivan::Utf16ToUtf8(*name).c_str() : "the startup program");
        return quivan::install::CheckAutostartEntry(directory / quivan::Utf16ToUtf8(*file));
    } catch (...) {
        quivan::Log("install: VerifyService failed");
        return EIO;
    }
}
