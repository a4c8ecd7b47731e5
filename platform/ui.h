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

namespace quivan {

// Asks the user a yes/no question and waits for the answer.
class ConfirmationQuestionPort {
public:
    virtual ~ConfirmationQuestionPort() = default;
    // True for yes; false for no, a closed question, or a withdrawn one.
    virtual bool AskYesNo(const std::u16string& title, const std::u16string& message,
                          const std::u16string& yes, const std::u16string& no) = 0;
    // Withdraws the open question and every later one (the host is stopping).
    virtual void CancelQuestions() = 0;
};

}  // namespace quivan
