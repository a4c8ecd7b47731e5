// MessageBoxPort for tests: records every message and how it was asked for; nothing waits.
#pragma once

#include <mutex>
#include <vector>

#include "platform/ui.h"

namespace quivan {

class FakeMessageBox : public MessageBoxPort {
public:
    enum class Kind { kShown, kShownThen, kWaitedFor };
    struct Shown {
        std::u16string text;
        Kind kind;
    };

    void ShowMessage(const std::u16string& text, MessageIcon icon) override;
    // Records the text, then runs closed as if the user had closed the box at once.
    void ShowMessageThen(const std::u16string& text, MessageIcon icon,
                         std::function<void()> closed) override;
    // Records the text; true, as if the user had closed the box at once.
    bool WaitForMessage(const std::u16string& text, MessageIcon icon,
                        std::stop_token stop) override;

    std::vector<std::u16string> Messages() const;
    std::vector<Shown> History() const;

private:
    void Record(const std::u16string& text, Kind kind);

    mutable std::mutex lock_;
    std::vector<Shown> shown_;
};

}  // namespace quivan
