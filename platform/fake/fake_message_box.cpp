#include "platform/fake/fake_message_box.h"

namespace quivan {

void FakeMessageBox::ShowMessage(const std::u16string& text, MessageIcon) {
    std::lock_guard lock(lock_);
    messages_.push_back(text);
}

std::vector<std::u16string> FakeMessageBox::Messages() const {
    std::lock_guard lock(lock_);
    return messages_;
}

}  // namespace quivan
