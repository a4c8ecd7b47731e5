// SettingsStorePort: the autostart value, which the startup service obeys and the settings
// dialog shows and sets.
#pragma once

#include <cstdint>

namespace quivan {

class SettingsStorePort {
public:
    virtual ~SettingsStorePort() = default;
    // The stored value (nonzero: start the host at log-on; 0: do not). A setting that is not
    // there yet is created with 1 and 1 is returned; 0 when it cannot be read or created.
    virtual uint32_t ReadAutoStartup() = 0;
    // False when the value could not be written.
    virtual bool WriteAutoStartup(uint32_t value) = 0;
};

}  // namespace quivan
