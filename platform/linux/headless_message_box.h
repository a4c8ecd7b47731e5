// A message box that is a log line: for running without a window.
#pragma once

#include "platform/ui.h"

namespace quivan {

class HeadlessMessageBox : public MessageBoxPort {
public:
    void ShowMessage(const std::u16string& text, MessageIcon icon) override;
    // Logs the text, then runs closed.
    void ShowMessageThen(const std::u16string& text, MessageIcon icon,
                         std::function<void()> closed) override;
    // Logs the text; nothing waits, and the line counts as closed (true).
    bool WaitForMessage(const std::u16string& text, MessageIcon icon,
                        std::stop_token stop) override;
};

}  // namespace quivan
