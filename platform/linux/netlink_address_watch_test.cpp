/*
 * Checks that a watch stops waiting on a cancel and on a real address change. Both tests run the
 * blocking wait on a second thread and give it five seconds. The second test does so in a forked
 * child, whose exit code carries the result back to the parent.
 */
#include "platform/linux/netlink_address_watch.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "testing/blocked_thread.h"
#include "testing/eventually.h"
#include "testing/machine_needs.h"

namespace quivan {
namespace {

TEST(NetlinkAddressWatch, CancelWakesTheWaiter) {
    NetlinkAddressWatch watch;
    ASSERT_TRUE(watch.IsOpen());
    std::atomic<pid_t> waiter{0};
    auto waiting = std::async(std::launch::async, [&] {
        waiter = testing::ThisThreadId();
        return watch.WaitForChange();
    });
    // The cancel must wake a wait that has really blocked.
    EXPECT_TRUE(testing::Eventually([&] { return waiter != 0; }));
    EXPECT_TRUE(testing::WaitUntilAsleepIn(waiter, {SYS_poll, SYS_ppoll}));
    watch.Cancel();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(waiting.get());
}

// In a network namespace of its own (so the machine's addresses stay as they are), adding
// an address wakes the watch.
TEST(NetlinkAddressWatch, AddedAddressIsReported) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on every path, so it never runs on into the parent's
    // remaining tests or exit handlers.
    if (child == 0) {
        // Exit code 77 means the machine cannot run the test; 2, 3 and 4 are real failures.
        if (unshare(CLONE_NEWNET) != 0)
            _exit(77);
        NetlinkAddressWatch watch;
        if (!watch.IsOpen())
            _exit(2);
        // The watch subscribed in its constructor, so the change is queued even if this thread has
        // not reached poll yet.
        auto changed = std::async(std::launch::async, [&] { return watch.WaitForChange(); });
        if (std::system("ip link set lo up && ip addr add 10.77.0.1/32 dev lo") != 0)
            _exit(77);
        if (changed.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            watch.Cancel();
            _exit(3);
        }
        _exit(changed.get() ? 0 : 4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    QUIVAN_NEEDS(WEXITSTATUS(status) != 77, "a network namespace (root) and the ip command");
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace quivan
