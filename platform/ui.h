// UiPort: the parts of the user interface that core code drives. A message box in headless
// mode is a log line and nothing waits for it.
#pragma once

#include <string>

namespace quivan {

enum class MessageIcon { kInformation, kWarning, kError };

class MessageBoxPort {
public:
    virtual ~MessageBoxPort() = default;
    // Shows the text and returns when the user closed it.
    virtual void ShowMessage(const std::u16string& text, MessageIcon icon) = 0;
};

}  // namespace quivan
