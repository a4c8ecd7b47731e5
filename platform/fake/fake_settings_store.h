// SettingsStorePort for tests: the value in memory, absent until the first read or write,
// and optionally unreadable or unwritable.
#pragma once

#include <optional>

#include "platform/settings_store.h"

namespace quivan {

class FakeSettingsStore : public SettingsStorePort {
public:
    uint32_t ReadAutoStartup() override {
        ++reads;
        if (!readable)
            return 0;
        if (!value)
            value = 1;
        return *value;
    }
    bool WriteAutoStartup(uint32_t new_value) override {
        if (!writable)
            return false;
        value = new_value;
        ++writes;
        return true;
    }

    std::optional<uint32_t> value;
    bool readable = true;
    bool writable = true;
    int reads = 0;
    int writes = 0;
};

}  // namespace quivan
