/*
 * Remembers a variable's value the first time Set or Unset touches it, and writes it back in the
 * destructor. Later changes to the same name save nothing, so the value from before the first one
 * returns.
 */
#include "testing/scoped_environment.h"

#include <stdlib.h>

#include <algorithm>

namespace quivan::testing {

ScopedEnvironment::~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second)
            setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            unsetenv(it->first.c_str());
    }
}

void ScopedEnvironment::Set(const std::string& name, const std::string& value) {
    Save(name);
    setenv(name.c_str(), value.c_str(), 1);
}

void ScopedEnvironment::Unset(const std::string& name) {
    Save(name);
    unsetenv(name.c_str());
}

void ScopedEnvironment::Save(const std::string& name) {
    if (std::any_of(saved_.begin(), saved_.end(),
                    [&](const auto& entry) { return entry.first == name; }))
        return;
    // A later setenv may invalidate getenv's pointer, so the text is copied; nullopt marks a
    // variable that was unset, not empty.
    const char* value = getenv(name.c_str());
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
}

}  // namespace quivan::testing
