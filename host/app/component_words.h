// The component checks (`VerifyComponents`) that run at every start and alone for the word
// "install", and what the word "uninstall" does before the process ends with exit code 0.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui.h"

namespace quivan {

// The exports of the component library that the checks call.
class ComponentLibrary {
public:
    virtual ~ComponentLibrary() = default;
    virtual int VerifyCACert() = 0;
    virtual int VerifyService(const char16_t* service_name, const char16_t* file_name,
                              int file_name_bytes) = 0;
    virtual int VerifyDriver() = 0;
};

// The library at `path`, loaded for one use (freed when the object goes); null with the
// reason logged when it cannot be loaded. An export it lacks is skipped with a log line.
std::unique_ptr<ComponentLibrary> LoadComponentLibrary(const std::filesystem::path& path);

struct ComponentCheckParts {
    // Loads the component library; null when it cannot.
    std::function<std::unique_ptr<ComponentLibrary>()> load_library;
    // The library's file name, for the message when it cannot be loaded.
    std::string library_name;
    // The startup program's file name beside the host.
    std::u16string service_file_name;
    MessageBoxPort& messages;
    // A minimised start shows no message.
    bool minimised = false;
    bool is_64_bit = false;
    // Asked on 64-bit systems only: whether unsigned drivers may load.
    std::function<bool()> test_signing_on;
    // One attempt at opening the virtual gamepad device; true when it opened.
    std::function<bool()> open_device;
    std::function<void(std::chrono::milliseconds)> wait;
};

inline constexpr char16_t kStartupServiceName[] = u"QuivanServerService";
inline constexpr int kDeviceAttempts = 5;
inline constexpr std::chrono::milliseconds kDeviceRetryWait{1000};

// The certificate, the startup program and the driver through the component library, then
// the gamepad device: up to kDeviceAttempts tries after the driver check, one try when the
// driver is not checked (a 64-bit system without test signing). Without the library nothing
// is checked and the device is not opened.
void VerifyComponents(const ComponentCheckParts& parts);

// "install": the component checks, then the exit code (0).
int RunInstallWord(const ComponentCheckParts& parts);

// "uninstall": loads the installer library from program_directory, calls its
// UninstallDriver export when the library and the export are there, frees the library.
// Returns the exit code (0 whether or not the call was made).
int RunUninstallWord(const std::filesystem::path& library);

}  // namespace quivan
