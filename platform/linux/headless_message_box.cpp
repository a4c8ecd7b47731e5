#include "platform/linux/headless_message_box.h"

#include "base/log.h"
#include "base/utf16.h"

namespace quivan {

void HeadlessMessageBox::ShowMessage(const std::u16string& text, MessageIcon icon) {
    const char* kind = icon == MessageIcon::kError     ? "error"
                       : icon == MessageIcon::kWarning ? "warning"
                                                       : "information";
    Log("message box (%s): %s", kind, Utf16ToUtf8(text).c_str());
}

void HeadlessMessageBox::ShowMessageThen(const std::u16string& text, MessageIcon icon,
                                         std::function<void()> closed) {
    ShowMessage(text, icon);
    if (closed)
        closed();
}

bool HeadlessMessageBox::WaitForMessage(const std::u16string& text, MessageIcon icon,
                                        std::stop_token) {
    ShowMessage(text, icon);
    return true;
}

}  // namespace quivan
