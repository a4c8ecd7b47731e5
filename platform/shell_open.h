// ShellOpenPort: opens an address (http, https, mailto) in the user's default program, or a
// folder in the file manager, without waiting for it. Failures are not reported.
#pragma once

#include <filesystem>
#include <string>

namespace quivan {

class ShellOpenPort {
public:
    virtual ~ShellOpenPort() = default;
    virtual void OpenAddress(const std::u16string& address) = 0;
    virtual void OpenFolder(const std::filesystem::path& folder) = 0;
};

}  // namespace quivan
