// Runs a dialog on the UI thread for a caller on any thread and waits for it, unless the
// host is stopping: after Cancel, waiting callers return at once and new ones do not wait.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace quivan {

class QtDialogCalls {
public:
    // False when cancelled before the dialog could finish.
    bool RunAndWait(std::function<void()> dialog);
    void Cancel();

private:
    std::mutex lock_;
    std::condition_variable done_;
    bool cancelled_ = false;
};

}  // namespace quivan
