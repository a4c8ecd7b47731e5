/*
 * Runs real programs, mostly /bin/sh and /bin/sleep, to check how children are started, followed,
 * ended and read from. Programs that sleep for 30 seconds stand for ones that would not end by
 * themselves within a test, so a quick finish shows that Kill, release, a signal or Cancel did the
 * work. ReadToEnd gathers the output for the tests that compare all of it.
 */
#include "platform/linux/posix_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "testing/blocked_thread.h"
#include "testing/eventually.h"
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
    // Only the end is reported; the exit code 3 does not show in the result.
    EXPECT_TRUE(quick->WaitForExit(5s));
    EXPECT_TRUE(quick->WaitForExit(0ms));  // stays ended

    auto slow = processes.Start("/bin/sleep", {"30"}, &why);
    ASSERT_NE(slow, nullptr) << why;
    auto started = std::chrono::steady_clock::now();
    // The timeout runs out while the program sleeps, and the wait must not return early.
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
    // The destructor kills and reaps a child that has not ended, so the pid is gone when reset
    // returns.
    child.reset();
    EXPECT_NE(kill(pid, 0), 0);
}

TEST(PosixProcessPort, ProgramGetsTheEnvironmentAndItsSignalsBack) {
    const testing::TempFolder folder{"quivan-posix-process"};
    const std::string out = (folder / "out").string();
    // The variable must be set before Start, because the child receives the environment as it is
    // at that moment.
    setenv("QUIVAN_PROCESS_TEST", "inherited", 1);
    // The host blocks termination signals for itself; its children must not inherit that.
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    sigset_t previous;
    // A signal mask survives exec, so without a reset in the child SIGTERM would stay pending, the
    // shell would go on to sleep 30 and the 10 second wait below would fail.
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &terminate, &previous), 0);
    PosixProcessPort processes;
    auto child = processes.Start(
        "/bin/sh", {"-c", "echo \"$QUIVAN_PROCESS_TEST\" > " + out + "; kill -TERM $$; sleep 30"});
    // The mask and the variable are put back before the assertions, which could leave the test
    // early.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    unsetenv("QUIVAN_PROCESS_TEST");
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->WaitForExit(10s)) << "SIGTERM stayed blocked in the child";
    std::ifstream file(out);
    std::string seen;
    std::getline(file, seen);
    EXPECT_EQ(seen, "inherited");
}

// Everything the output gives until it ends.
std::string ReadToEnd(ProcessOutput& output) {
    std::string all;
    char buffer[64];
    // Read gives a positive count for data, 0 at the end and -1 on cancel or failure, so the last
    // count tells how the loop stopped.
    int count;
    while ((count = output.Read(buffer, sizeof buffer)) > 0)
        all.append(buffer, static_cast<size_t>(count));
    EXPECT_EQ(count, 0) << "the output did not end";
    return all;
}

TEST(PosixProcessPort, OutputCarriesStandardOutputAndErrorAndEndsWithTheProgram) {
    PosixProcessPort processes;
    std::string why;
    // After the script, "sh" becomes $0 and "a b" becomes $1. The space in the result shows that
    // the argument arrived as one word.
    ProcessWithOutput run = processes.StartWithOutput(
        "/bin/sh", {"-c", "printf 'out '; printf 'err ' >&2; printf '%s|' \"$1\"", "sh", "a b"},
        &why);
    ASSERT_NE(run.process, nullptr) << why;
    ASSERT_NE(run.output, nullptr);
    EXPECT_EQ(ReadToEnd(*run.output), "out err a b|");
    EXPECT_TRUE(run.process->WaitForExit(5s));
}

// The program gets standard input, output and error, and none of the host's descriptors: not
// even one the host left inheritable.
TEST(PosixProcessPort, OutputProgramHasOnlyItsThreeDescriptors) {
    // dup returns the lowest free descriptor without close-on-exec, so a plain exec would pass it
    // on. If it is 5, the shell probes 3 to 13.
    const int inheritable = dup(0);
    ASSERT_GE(inheritable, 3);
    PosixProcessPort processes;
    // The shell names each of its descriptors from 3 up to past the host's one that is open.
    const std::string probe = "for n in $(seq 3 " + std::to_string(inheritable + 8) +
                              "); do [ -e /proc/$$/fd/$n ] && printf '%s ' $n; done; echo end; cat";
    ProcessWithOutput run = processes.StartWithOutput("/bin/sh", {"-c", probe});
    // The child has been started by now, so the host's copy is no longer needed.
    close(inheritable);
    ASSERT_NE(run.output, nullptr);
    // The final cat would hold the output open if standard input were a terminal or a pipe still
    // in use.
    EXPECT_EQ(ReadToEnd(*run.output), "end\n");  // and cat read nothing from /dev/null
    EXPECT_TRUE(run.process->WaitForExit(5s));
}

TEST(PosixProcessPort, CancelWakesAReadThatWaitsForOutput) {
    PosixProcessPort processes;
    ProcessWithOutput run = processes.StartWithOutput("/bin/sleep", {"30"});
    ASSERT_NE(run.output, nullptr);
    // A plain int is enough, because it is read only after join.
    int result = 0;
    std::atomic<pid_t> reader_id{0};
    std::thread reader([&] {
        reader_id = testing::ThisThreadId();
        char buffer[16];
        result = run.output->Read(buffer, sizeof buffer);
    });
    // The cancel must wake a read that has really blocked.
    ASSERT_TRUE(testing::Eventually([&] { return reader_id != 0; }));
    EXPECT_TRUE(testing::WaitUntilAsleepIn(reader_id, {SYS_poll, SYS_ppoll}));
    run.output->Cancel();
    reader.join();
    EXPECT_EQ(result, -1);
    char buffer[16];
    // The cancel event is still signalled, so this call does not wait although the program is
    // running.
    EXPECT_EQ(run.output->Read(buffer, sizeof buffer), -1);  // and so does every later one
    run.process->Kill();
}

TEST(PosixProcessPort, MissingProgramIsReported) {
    PosixProcessPort processes;
    std::string why;
    EXPECT_EQ(processes.Start("/nonexistent/glview", {}, &why), nullptr);
    EXPECT_NE(why.find("/nonexistent/glview"), std::string::npos) << why;
    why.clear();
    // A failed start gives neither a process nor an output, rather than an output that ends at
    // once.
    ProcessWithOutput run = processes.StartWithOutput("/nonexistent/adb", {"version"}, &why);
    EXPECT_EQ(run.process, nullptr);
    EXPECT_EQ(run.output, nullptr);
    EXPECT_NE(why.find("/nonexistent/adb"), std::string::npos) << why;
}

}  // namespace
}  // namespace quivan
