/*
 * Runs the claim, wake-up and release of UnixSingleInstance against real lock and socket files in
 * a temporary folder, and checks the fallback of UserRuntimeDirectory under /tmp. Rivals are
 * objects in one process that share a port base and a folder; only the crash test forks, because
 * its claimant has to vanish without running a destructor. WaitForShowUp blocks, so the tests that
 * wait with it do so on a second thread, which is joined before the result counts.
 */
#include "platform/linux/unix_single_instance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "testing/blocked_thread.h"
#include "testing/eventually.h"
#include "testing/temp_folder.h"

namespace quivan {
namespace {

class UnixSingleInstanceTest : public ::testing::Test {
protected:
    testing::TempFolder folder{"quivan-instance"};
    // Initialised from folder, so it has to stay declared after it: members are built in
    // declaration order.
    const std::filesystem::path directory = folder.Path();
};

TEST_F(UnixSingleInstanceTest, SecondClaimSeesTheFirstAndCallsItUp) {
    int error = 0;
    UnixSingleInstance first(30001, directory);
    ASSERT_EQ(first.ClaimInstance(error), SingleInstancePort::Claim::kFirst) << error;
    // Names carry the user id and the port base; the socket is for its owner only.
    const std::string uid = std::to_string(getuid());
    EXPECT_EQ(first.LockPath().filename(), "quivan-host-" + uid + "-30001.lock");
    struct stat info {};
    ASSERT_EQ(stat(first.SocketPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The mask strips the file type bits that st_mode also carries, leaving the permissions alone
    // to compare.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    UnixSingleInstance second(30001, directory);
    EXPECT_EQ(second.ClaimInstance(error), SingleInstancePort::Claim::kOtherRunning);
    // A plain bool is enough, because it is read only after join, which orders the thread's write
    // before the read. The signal may come before the waiter has reached its wait; the test
    // expects it to count in that case too.
    bool woke = false;
    std::thread waiter([&] { woke = first.WaitForShowUp(); });
    EXPECT_TRUE(second.SignalShowUp());
    waiter.join();
    EXPECT_TRUE(woke);

    // Another port base is another instance.
    UnixSingleInstance other_port(30002, directory);
    EXPECT_EQ(other_port.ClaimInstance(error), SingleInstancePort::Claim::kFirst);
}

TEST_F(UnixSingleInstanceTest, AnInstanceThatEndsLeavesNoFilesAndTheNextOneIsFirst) {
    int error = 0;
    // Copied out of the instance, since the paths are checked after it has been destroyed.
    std::filesystem::path lock, socket;
    {
        UnixSingleInstance instance(30005, directory);
        ASSERT_EQ(instance.ClaimInstance(error), SingleInstancePort::Claim::kFirst);
        lock = instance.LockPath();
        socket = instance.SocketPath();
        EXPECT_TRUE(std::filesystem::exists(lock));
    }
    EXPECT_FALSE(std::filesystem::exists(lock));
    EXPECT_FALSE(std::filesystem::exists(socket));
    UnixSingleInstance next(30005, directory);
    EXPECT_EQ(next.ClaimInstance(error), SingleInstancePort::Claim::kFirst);
}

TEST_F(UnixSingleInstanceTest, DefaultPortHasNoPortInTheName) {
    int error = 0;
    UnixSingleInstance instance(UnixSingleInstance::kDefaultPortBase, directory);
    ASSERT_EQ(instance.ClaimInstance(error), SingleInstancePort::Claim::kFirst);
    EXPECT_EQ(instance.SocketPath().filename(),
              "quivan-host-" + std::to_string(getuid()) + ".showup");
}

TEST_F(UnixSingleInstanceTest, CancelWakesTheWaiterForGood) {
    int error = 0;
    UnixSingleInstance instance(30003, directory);
    ASSERT_EQ(instance.ClaimInstance(error), SingleInstancePort::Claim::kFirst);
    // Written by the waiter and polled by the test thread, hence atomic. 0 means "not started
    // yet", as no thread has that id.
    std::atomic<pid_t> waiter_id{0};
    std::thread waiter([&] {
        waiter_id = testing::ThisThreadId();
        EXPECT_FALSE(instance.WaitForShowUp());
    });
    // The cancel must wake a wait that has really blocked.
    EXPECT_TRUE(testing::Eventually([&] { return waiter_id != 0; }));
    // Either system call may be the one the thread sleeps in, so both are accepted.
    EXPECT_TRUE(testing::WaitUntilAsleepIn(waiter_id, {SYS_poll, SYS_ppoll}));
    instance.CancelWait();
    waiter.join();
    // The cancel has to last: if it woke just the one wait, this call would block the test.
    EXPECT_FALSE(instance.WaitForShowUp());
}

TEST_F(UnixSingleInstanceTest, TheClaimOfACrashedProcessIsTakenOver) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int error = 0;
        auto* held = new UnixSingleInstance(30004, directory);  // never released: a crash
        // The exit status carries the result of the claim to the parent, 0 for kFirst and 1
        // otherwise. _exit skips destructors and exit handlers, so the child's copy of the fixture
        // does not delete the folder the parent still uses.
        _exit(held->ClaimInstance(error) == SingleInstancePort::Claim::kFirst ? 0 : 1);
    }
    int status = 0;
    // Once this returns the child has ended, so its lock is no longer held when the next claim is
    // made.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    int error = 0;
    UnixSingleInstance next(30004, directory);
    // The lock went with the process; its socket file is still there and is replaced.
    EXPECT_EQ(next.ClaimInstance(error), SingleInstancePort::Claim::kFirst);
    // Shows that the takeover is a full claim: a rival is turned away and its signal arrives
    // through the replaced socket.
    UnixSingleInstance third(30004, directory);
    EXPECT_EQ(third.ClaimInstance(error), SingleInstancePort::Claim::kOtherRunning);
    std::thread waiter([&] { EXPECT_TRUE(next.WaitForShowUp()); });
    EXPECT_TRUE(third.SignalShowUp());
    waiter.join();
}

TEST(UserRuntimeDirectoryTest, FallbackIsAPrivateDirectoryOfTheUser) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied, because the pointer from getenv may not outlive the unsetenv below.
    const std::string restore = saved ? saved : "";
    unsetenv("XDG_RUNTIME_DIR");
    int error = 0;
    const std::filesystem::path directory = UserRuntimeDirectory(error);
    // Restored ahead of the first ASSERT, which returns from the test on failure and would leave
    // the variable changed for later tests.
    if (!restore.empty())
        setenv("XDG_RUNTIME_DIR", restore.c_str(), 1);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(directory, "/tmp/quivan-" + std::to_string(getuid()));
    struct stat info {};
    // lstat does not follow a symbolic link, so a link to a directory would fail the check below.
    ASSERT_EQ(lstat(directory.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace quivan
