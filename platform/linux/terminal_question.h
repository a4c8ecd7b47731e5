// Yes/no questions on the terminal, for running without a window: the question is printed and
// a line is read from standard input. Without a terminal on standard input nobody can answer,
// so every question is answered no, and the log says so.
#pragma once

#include <atomic>
#include <mutex>

#include "platform/ui.h"

namespace quivan {

class TerminalQuestion : public ConfirmationQuestionPort {
public:
    bool AskYesNo(const std::u16string& title, const std::u16string& message,
                  const std::u16string& yes, const std::u16string& no) override;
    void CancelQuestions() override;

private:
    std::mutex ask_lock_;
    std::atomic<bool> cancelled_{false};
};

}  // namespace quivan
