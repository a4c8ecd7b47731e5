// ConfirmationQuestionPort for tests: answers from a script, and can hold a question open
// until the test lets it go.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace quivan {

class FakeQuestion : public ConfirmationQuestionPort {
public:
    struct Asked {
        std::u16string title, message, yes, no;
    };

    // Answers given in order; a question beyond the script waits for Answer().
    void Script(std::vector<bool> answers) {
        std::lock_guard lock(lock_);
        answers_.insert(answers_.end(), answers.begin(), answers.end());
        changed_.notify_all();
    }
    void Answer(bool answer) { Script({answer}); }

    bool AskYesNo(const std::u16string& title, const std::u16string& message,
                  const std::u16string& yes, const std::u16string& no) override {
        std::unique_lock lock(lock_);
        asked_.push_back({title, message, yes, no});
        changed_.notify_all();
        changed_.wait(lock, [this] { return cancelled_ || !answers_.empty(); });
        if (cancelled_)
            return false;
        bool answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    void CancelQuestions() override {
        std::lock_guard lock(lock_);
        cancelled_ = true;
        changed_.notify_all();
    }
    std::vector<Asked> AskedSoFar() const {
        std::lock_guard lock(lock_);
        return asked_;
    }
    // Waits until count questions have been asked.
    bool WaitForQuestions(size_t count) {
        std::unique_lock lock(lock_);
        return changed_.wait_for(lock, std::chrono::seconds(5),
                                 [&] { return asked_.size() >= count; });
    }

private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::deque<bool> answers_;
    std::vector<Asked> asked_;
    bool cancelled_ = false;
};

}  // namespace quivan
