// A message box that is a log line: for running without a window (--headless).
#pragma once

#include "platform/ui.h"

namespace quivan {

class LogMessageBox : public MessageBoxPort {
public:
    void ShowMessage(const std::u16string& text, MessageIcon icon) override;
};

}  // namespace quivan
