#include "testing/blocked_thread.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "testing/eventually.h"

namespace quivan::testing {

namespace {

std::string TaskFile(pid_t thread, const char* name) {
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/" + name);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The number of the system call the thread is in; -1 when it is in none ("running", or
// "-1 ..." for a thread blocked outside a system call).
long CurrentSystemCall(pid_t thread) {
    const std::string text = TaskFile(thread, "syscall");
    char* end = nullptr;
    const long call = std::strtol(text.c_str(), &end, 10);
    return end == text.c_str() ? -1 : call;
}

// The state letter of the thread: the field after the command name in parentheses (which may
// hold spaces and parentheses itself).
char State(pid_t thread) {
    const std::string text = TaskFile(thread, "stat");
    const size_t name_end = text.rfind(')');
    if (name_end == std::string::npos || name_end + 2 >= text.size())
        return '?';
    return text[name_end + 2];
}

}  // namespace

pid_t ThisThreadId() {
    return gettid();
}

std::vector<pid_t> ThreadIds() {
    std::vector<pid_t> ids;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error))
        ids.push_back(static_cast<pid_t>(std::atol(entry.path().filename().c_str())));
    return ids;
}

bool IsAsleepIn(pid_t thread, std::initializer_list<long> calls) {
    const long call = CurrentSystemCall(thread);
    if (std::find(calls.begin(), calls.end(), call) == calls.end())
        return false;
    // Asleep, and still in the same call after the state was read.
    return State(thread) == 'S' && CurrentSystemCall(thread) == call;
}

bool WaitUntilAsleepIn(pid_t thread, std::initializer_list<long> calls,
                       std::chrono::milliseconds timeout) {
    return Eventually([&] { return IsAsleepIn(thread, calls); }, timeout);
}

bool WaitUntilNewThreadAsleepIn(const std::vector<pid_t>& known, std::initializer_list<long> calls,
                                std::chrono::milliseconds timeout) {
    return Eventually(
        [&] {
            for (pid_t thread : ThreadIds()) {
                if (std::find(known.begin(), known.end(), thread) == known.end() &&
                    IsAsleepIn(thread, calls)) {
                    return true;
                }
            }
            return false;
        },
        timeout);
}

}  // namespace quivan::testing
