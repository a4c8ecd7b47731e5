// Yes/no questions on the console, for running without a window: the question is printed and
// a line is read from the console. Without a console on standard input nobody can answer, so
// every question is answered no, and the log says so.
#pragma once

#include <atomic>
#include <mutex>

#include "platform/ui.h"

namespace quivan {

class ConsoleQuestion : public ConfirmationQuestionPort {
public:
    bool AskYesNo(const std::u16string& title, const std::u16string& message,
                  const std::u16string& yes, const std::u16string& no) override;
    void CancelQuestions() override;

private:
    std::mutex ask_lock_;
    std::atomic<bool> cancelled_{false};
};

}  // namespace quivan
