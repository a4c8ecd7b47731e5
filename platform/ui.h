// UiPort: the parts of the user interface that core code drives. A message box in headless
// mode is a log line and nothing waits for it.
//
// No thread that serves phones (receive loops, dispatcher, accept loops, feature threads)
// waits for a person: they use ShowMessage or ShowMessageThen, which return at once, and the
// UI thread shows the box while they go on. WaitForMessage is for the UI thread before its
// loop runs (start-up failures) and for the threads that may wait for a person (the
// confirmation and update threads); the host's stop ends every wait.
#pragma once

#include <functional>
#include <stop_token>
#include <string>

namespace quivan {

enum class MessageIcon { kInformation, kWarning, kError };

class MessageBoxPort {
public:
    virtual ~MessageBoxPort() = default;
    // Shows the text and returns at once, from any thread. While a box with the same text is
    // open, no second one is shown.
    virtual void ShowMessage(const std::u16string& text, MessageIcon icon) = 0;
    // As ShowMessage; closed runs once the box is gone: closed by the user (on the UI thread),
    // given up because the host stops, or at once where the box is a log line. A fatal box
    // ends the host from closed.
    virtual void ShowMessageThen(const std::u16string& text, MessageIcon icon,
                                 std::function<void()> closed) = 0;
    // Shows the text and waits until the box is closed; false, and the box taken away, when
    // stop is requested or the host stops first.
    virtual bool WaitForMessage(const std::u16string& text, MessageIcon icon,
                                std::stop_token stop = {}) = 0;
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
