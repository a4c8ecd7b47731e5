// The single-instance step of start-up, and the show-up waiter of the running instance.
#pragma once

#include <functional>
#include <thread>

#include "platform/single_instance.h"
#include "platform/ui.h"

namespace quivan {

// True when this process is the only instance and goes on. False when it must end with
// exit code 0: another instance runs (it was asked to show itself unless minimised), or the
// claim failed (said in a message box unless minimised).
bool EnsureSingleInstance(SingleInstancePort& instance, bool minimised, MessageBoxPort& messages);

// The show-up waiter: a thread that calls on_show_up for every show-up signal of a later
// start. Its stop signal is the port's CancelWait; Stop joins it.
class ShowUpWaiter {
public:
    ShowUpWaiter(SingleInstancePort& instance, std::function<void()> on_show_up);
    ~ShowUpWaiter();
    void Start();
    void Stop();

private:
    SingleInstancePort& instance_;
    std::function<void()> on_show_up_;
    std::thread thread_;
};

}  // namespace quivan
