// For tests of a stop that must wake a thread blocked in a system call: the test waits until
// the thread really is asleep in that call before it stops it, so that the test fails when the
// stop only works for a thread that has not blocked yet. Linux shows each thread's state and
// current system call in /proc/self/task/<id>/stat and /proc/self/task/<id>/syscall.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <initializer_list>
#include <vector>

namespace quivan::testing {

// The kernel's id of the calling thread.
pid_t ThisThreadId();
// The ids of this process's threads now.
std::vector<pid_t> ThreadIds();

// True when thread `thread` of this process sleeps (state S) in one of the system calls
// (SYS_ numbers of <sys/syscall.h>).
bool IsAsleepIn(pid_t thread, std::initializer_list<long> calls);
// True once it does; false after the time-out.
bool WaitUntilAsleepIn(pid_t thread, std::initializer_list<long> calls,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10));
// True once a thread of this process that is not among `known` sleeps in one of the calls.
bool WaitUntilNewThreadAsleepIn(const std::vector<pid_t>& known, std::initializer_list<long> calls,
                                std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace quivan::testing
