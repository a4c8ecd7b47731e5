// For tests: variables of this process's environment changed for a while and put back as they
// were (set or not) when the object goes (POSIX).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quivan::testing {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void Set(const std::string& name, const std::string& value);
    void Unset(const std::string& name);

private:
    // Keeps the value a variable had before its first change here.
    void Save(const std::string& name);

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace quivan::testing
