/*
 * Checks the steps before the host runs: the start-up words, the single-instance decision, the
 * show-up waiter and the uninstall word. A scripted port replaces the system's instance claim and
 * signals, so each outcome can be set by hand.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "host/app/component_words.h"
#include "host/app/single_instance_start.h"
#include "host/app/startup_words.h"
#include "platform/fake/fake_message_box.h"
#include "testing/eventually.h"

namespace quivan {
namespace {

TEST(StartupWordsTest, WordsAreTakenInOrder) {
    struct Case {
        std::vector<std::string> arguments;
        StartupAction action;
        bool minimised;
        std::vector<std::string> remaining;
    };
    const Case cases[] = {
        {{}, StartupAction::kRun, false, {}},
        {{"min"}, StartupAction::kRun, true, {}},
        {{"--port-base", "30000", "min"}, StartupAction::kRun, true, {"--port-base", "30000"}},
        {{"min", "install"}, StartupAction::kInstall, true, {}},
        // "min" after "install" is never reached.
        {{"install", "min"}, StartupAction::kInstall, false, {}},
        {{"uninstall", "install"}, StartupAction::kUninstall, false, {}},
        // Exact and case-sensitive.
        {{"Install", "MIN"}, StartupAction::kRun, false, {"Install", "MIN"}},
    };
    for (const Case& c : cases) {
        StartupWords words = ParseStartupWords(c.arguments);
        EXPECT_EQ(words.action, c.action);
        EXPECT_EQ(words.minimised, c.minimised);
        // For install and uninstall the leftover words are not compared, so the empty lists in
        // those cases claim nothing.
        if (c.action == StartupAction::kRun) {
            EXPECT_EQ(words.remaining, c.remaining);
        }
    }
}

// The claim result is set by the test, while show-up signals are counted under a lock so that a
// real waiter thread can block on them.
class ScriptedInstance : public SingleInstancePort {
public:
    Claim claim = Claim::kFirst;
    int error = 0;
    int signals = 0;

    Claim ClaimInstance(int& out) override {
        out = error;
        return claim;
    }
    bool SignalShowUp() override {
        ++signals;
        return true;
    }
    bool WaitForShowUp() override {
        std::unique_lock lock(lock_);
        // Seen by WaitUntilBlocked while this waits.
        ++waiting_;
        // Wakes WaitUntilBlocked, which shares this condition variable. It cannot check its
        // condition until the wait below has released the lock, so it never sees a thread that is
        // only about to block.
        changed_.notify_all();
        changed_.wait(lock, [&] { return cancelled_ || pending_ > 0; });
        --waiting_;
        // Cancelling wins over signals still pending, so a test must see its callbacks before it
        // stops the waiter.
        if (cancelled_)
            return false;
        --pending_;
        return true;
    }
    void CancelWait() override {
        std::lock_guard lock(lock_);
        cancelled_ = true;
        changed_.notify_all();
    }
    void Arrive() {
        std::lock_guard lock(lock_);
        // A count, not a flag: two quick arrivals give two callbacks.
        ++pending_;
        changed_.notify_all();
    }
    // True once a thread is blocked in WaitForShowUp with no signal pending.
    bool WaitUntilBlocked() {
        // Needs both conditions, because after Arrive a thread still counts as waiting until it
        // has woken up. The ten seconds only limit how long a failing test hangs.
        std::unique_lock lock(lock_);
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return waiting_ > 0 && pending_ == 0; });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    int pending_ = 0;
    int waiting_ = 0;
    bool cancelled_ = false;
};

TEST(SingleInstanceStartTest, SecondStartSignalsUnlessMinimised) {
    FakeMessageBox messages;
    ScriptedInstance instance;
    EXPECT_TRUE(EnsureSingleInstance(instance, false, messages));
    instance.claim = SingleInstancePort::Claim::kOtherRunning;
    EXPECT_FALSE(EnsureSingleInstance(instance, false, messages));
    EXPECT_EQ(instance.signals, 1);
    // The count stays at 1: a minimised start ends without asking the other instance to show
    // itself.
    EXPECT_FALSE(EnsureSingleInstance(instance, true, messages));
    EXPECT_EQ(instance.signals, 1);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(SingleInstanceStartTest, AFailedClaimIsReportedUnlessMinimised) {
    FakeMessageBox messages;
    ScriptedInstance instance;
    instance.claim = SingleInstancePort::Claim::kFailed;
    instance.error = 13;
    // The minimised start comes first, so the list is still empty when the check below shows that
    // the failure went to the log alone.
    EXPECT_FALSE(EnsureSingleInstance(instance, true, messages));
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_FALSE(EnsureSingleInstance(instance, false, messages));
    // The 13 at the end is the scripted error number, appended to the text.
    EXPECT_EQ(messages.Messages(),
              std::vector<std::u16string>{u"Create QUIVANHOST_ONEINSTANCE mutex failed!13"});
}

TEST(ShowUpWaiterTest, CallsBackForEverySignalAndStopsOnCancel) {
    ScriptedInstance instance;
    // Atomic because the waiter's thread increments it while the test reads it.
    std::atomic<int> calls{0};
    ShowUpWaiter waiter(instance, [&] { ++calls; });
    waiter.Start();
    instance.Arrive();
    instance.Arrive();
    EXPECT_TRUE(testing::Eventually([&] { return calls == 2; }));
    // Back in its wait for the next signal, which the stop must wake.
    EXPECT_TRUE(instance.WaitUntilBlocked());
    waiter.Stop();  // joins
    // The thread has been joined, so the count can no longer change.
    EXPECT_EQ(calls, 2);
}

// A library that cannot be found counts as nothing to remove, not as a failure.
TEST(ComponentWordsTest, UninstallWithoutTheLibraryEndsWithZero) {
    EXPECT_EQ(RunUninstallWord("/nonexistent/install.so"), 0);
}

}  // namespace
}  // namespace quivan
