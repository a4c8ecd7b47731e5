// A message box that is a log line: for running without a window.
#pragma once

#include "platform/ui.h"

namespace quivan {

class HeadlessMessageBox : public MessageBoxPort {
public:
    void ShowMessage(const std::u16string& text, MessageIcon icon) override;
};

}  // namespace quivan
