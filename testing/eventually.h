// For tests: waiting for something another thread or process does, by polling what can be
// observed of it.
#pragma once

#include <chrono>
#include <thread>

namespace quivan::testing {

// Polls condition until it holds (true) or the time-out has passed (false); the condition is
// asked once more after the time-out.
template <typename Condition>
bool Eventually(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace quivan::testing
