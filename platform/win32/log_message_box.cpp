/*
 * Writes each message to the log with its kind and goes on without waiting for anybody.
 */
#include "platform/win32/log_message_box.h"

#include "base/log.h"
#include "base/utf16.h"

namespace quivan {

void LogMessageBox::ShowMessage(const std::u16string& text, MessageIcon icon) {
    const char* kind = icon == MessageIcon::kError     ? "error"
                       : icon == MessageIcon::kWarning ? "warning"
                                                       : "information";
    Log("message box (%s): %s", kind, Utf16ToUtf8(text).c_str());
}

void LogMessageBox::ShowMessageThen(const std::u16string& text, MessageIcon icon,
                                    std::function<void()> closed) {
    // The text is logged first because closed may end the host; it runs on the caller's thread,
    // before this method returns.
    ShowMessage(text, icon);
    if (closed)
        closed();
}

bool LogMessageBox::WaitForMessage(const std::u16string& text, MessageIcon icon, std::stop_token) {
    ShowMessage(text, icon);
    return true;
}

}  // namespace quivan
