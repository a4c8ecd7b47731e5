// ShellOpenPort over the desktop's default handlers (QDesktopServices).
#pragma once

#include "platform/shell_open.h"

namespace quivan {

class QtShellOpen : public ShellOpenPort {
public:
    void OpenAddress(const std::u16string& address) override;
    void OpenFolder(const std::filesystem::path& folder) override;
};

}  // namespace quivan
