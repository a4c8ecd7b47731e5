// MessageBoxPort for tests: records every message.
#pragma once

#include <mutex>
#include <vector>

#include "platform/ui.h"

namespace quivan {

class FakeMessageBox : public MessageBoxPort {
public:
    void ShowMessage(const std::u16string& text, MessageIcon icon) override;
    std::vector<std::u16string> Messages() const;

private:
    mutable std::mutex lock_;
    std::vector<std::u16string> messages_;
};

}  // namespace quivan
