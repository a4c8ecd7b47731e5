// SettingsStorePort over the file Quivan/QuivanServer.conf in the user's configuration
// directory: one "AutoStartup=<number>" line among any others, which are kept.
#pragma once

#include <filesystem>

#include "platform/settings_store.h"

namespace quivan {

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; empty when neither is
// known.
std::filesystem::path UserConfigDirectory();

class ConfigFileSettingsStore : public SettingsStorePort {
public:
    // config_directory: where the Quivan folder lives (UserConfigDirectory() in the program).
    explicit ConfigFileSettingsStore(std::filesystem::path config_directory);

    const std::filesystem::path& FilePath() const { return file_; }

    uint32_t ReadAutoStartup() override;
    bool WriteAutoStartup(uint32_t value) override;

private:
    std::filesystem::path file_;
};

}  // namespace quivan
