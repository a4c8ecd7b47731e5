/*
 * Decides at start-up whether this process may go on, and lets the running instance react to later
 * starts. A second start signals through the port, and the waiter's thread in the first instance
 * turns each signal into a callback.
 */
#include "host/app/single_instance_start.h"

#include <string>

#include "base/log.h"
#include "base/utf16.h"

namespace quivan {

bool EnsureSingleInstance(SingleInstancePort& instance, bool minimised, MessageBoxPort& messages) {
    int error = 0;
    switch (instance.ClaimInstance(error)) {
        case SingleInstancePort::Claim::kFirst:
            return true;
        case SingleInstancePort::Claim::kOtherRunning:
            if (minimised) {
                Log("another instance runs; minimised start: ending quietly");
            } else {
                bool told = instance.SignalShowUp();
                Log("another instance runs; %s",
                    told ? "asked it to show itself" : "it did not take the show-up signal");
            }
            return false;
        case SingleInstancePort::Claim::kFailed: {
            const std::string text =
                "Create QUIVANHOST_ONEINSTANCE mutex failed!" + std::to_string(error);
            Log("%s", text.c_str());
            // Shown before the UI loop runs, and the host ends once it is closed.
            if (!minimised)
                messages.WaitForMessage(Utf8ToUtf16(text), MessageIcon::kError);
            return false;
        }
    }
    // Each case above returns; a value outside the enum is treated as a refusal.
    return false;
}

ShowUpWaiter::ShowUpWaiter(SingleInstancePort& instance, std::function<void()> on_show_up)
    : instance_(instance), on_show_up_(std::move(on_show_up)) {}

ShowUpWaiter::~ShowUpWaiter() {
    Stop();
}

// The callback runs on this thread, not on the caller's, and the loop ends when the wait returns
// false.
void ShowUpWaiter::Start() {
    thread_ = std::thread([this] {
        while (instance_.WaitForShowUp())
            on_show_up_();
    });
}

void ShowUpWaiter::Stop() {
    // Cancelling comes before joining, since the thread may be blocked in its wait. The joinable
    // check covers a waiter that was never started or is already stopped.
    instance_.CancelWait();
    if (thread_.joinable())
        thread_.join();
}

}  // namespace quivan
