// AddressWatchPort for tests: reports a change each time the test calls Change.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/address_watch.h"

namespace quivan {

class FakeAddressWatch : public AddressWatchPort {
public:
    void Change() {
        std::lock_guard lock(lock_);
        // Counted, not flagged: two calls before a wait let two waits return true.
        ++pending_;
        changed_.notify_all();
    }
    bool WaitForChange() override {
        std::unique_lock lock(lock_);
        // The condition is tested before sleeping, so a Change or Cancel that came earlier is not
        // lost.
        changed_.wait(lock, [this] { return cancelled_ || pending_ > 0; });
        // Cancelling wins over changes still pending, and the flag is never reset.
        if (cancelled_)
            return false;
        --pending_;
        return true;
    }
    void Cancel() override {
        std::lock_guard lock(lock_);
        cancelled_ = true;
        changed_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    int pending_ = 0;
    bool cancelled_ = false;
};

}  // namespace quivan
