#include "platform/linux/posix_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "testing/temp_folder.h"

namespace quivan {
namespace {

using namespace std::chrono_literals;

TEST(PosixProcessPort, FollowsAProgramToItsEndOrEndsIt) {
    PosixProcessPort processes;
    std::string why;
    auto quick = processes.Start("/bin/sh", {"-c", "exit 3"}, &why);
    ASSERT_NE(quick, nullptr) << why;
    EXPECT_GT(quick->Id(), 0);
    EXPECT_TRUE(quick->WaitForExit(5s));
    EXPECT_TRUE(quick->WaitForExit(0ms));  // stays ended

    auto slow = processes.Start("/bin/sleep", {"30"}, &why);
    ASSERT_NE(slow, nullptr) << why;
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(slow->WaitForExit(100ms));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 100ms);
    const int pid = slow->Id();
    slow->Kill();
    EXPECT_TRUE(slow->WaitForExit(0ms));
    // Gone and reaped: not even a zombie is left.
    EXPECT_NE(kill(pid, 0), 0);
}

TEST(PosixProcessPort, ReleasingARunningProgramEndsIt) {
    PosixProcessPort processes;
    auto child = processes.Start("/bin/sleep", {"30"});
    ASSERT_NE(child, nullptr);
    const int pid = child->Id();
    child.reset();
    EXPECT_NE(kill(pid, 0), 0);
}

TEST(PosixProcessPort, ProgramGetsTheEnvironmentAndItsSignalsBack) {
    const testing::TempFolder folder{"quivan-posix-process"};
    const std::string out = (folder / "out").string();
    setenv("QUIVAN_PROCESS_TEST", "inherited", 1);
    // The host blocks termination signals for itself; its children must not inherit that.
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    sigset_t previous;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &terminate, &previous), 0);
    PosixProcessPort processes;
    auto child = processes.Start(
        "/bin/sh", {"-c", "echo \"$QUIVAN_PROCESS_TEST\" > " + out + "; kill -TERM $$; sleep 30"});
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    unsetenv("QUIVAN_PROCESS_TEST");
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->WaitForExit(10s)) << "SIGTERM stayed blocked in the child";
    std::ifstream file(out);
    std::string seen;
    std::getline(file, seen);
    EXPECT_EQ(seen, "inherited");
}

TEST(PosixProcessPort, MissingProgramIsReported) {
    PosixProcessPort processes;
    std::string why;
    EXPECT_EQ(processes.Start("/nonexistent/glview", {}, &why), nullptr);
    EXPECT_NE(why.find("/nonexistent/glview"), std::string::npos) << why;
}

}  // namespace
}  // namespace quivan
