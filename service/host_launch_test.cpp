/*
 * Checks the launch rules, the launch loop and the status reports with plain values and scripted
 * ports, so no real service, session or host process is involved. The word, setting and session
 * rules run over tables of cases. LaunchHost is driven through LaunchPorts, whose three callbacks
 * pick a session, start the host and wait between attempts. The scripted wait returns at once, so
 * long runs of retries take no real time. The LaunchFlag given to a launch shows that a second one
 * is turned away meanwhile and that the flag is free again afterwards.
 */
#include "service/host_launch.h"

#include <gtest/gtest.h>

#include <thread>

#include "service/service_words.h"

namespace quivan::service {
namespace {

using namespace std::chrono_literals;

TEST(ServiceWordsTest, OnlyTheFirstArgumentCountsWithoutRegardToCase) {
    // The whole first argument has to match, so "installer" gives kRun, and "install" behind "min"
    // is not looked at.
    const struct {
        std::vector<std::string> arguments;
        ServiceWord word;
    } cases[] = {
        {{}, ServiceWord::kRun},
        {{"install"}, ServiceWord::kInstall},
        {{"INSTALL"}, ServiceWord::kInstall},
        {{"UnInstall", "install"}, ServiceWord::kUninstall},
        {{"min", "install"}, ServiceWord::kRun},
        {{"installer"}, ServiceWord::kRun},
        {{""}, ServiceWord::kRun},
        {{"--", "--port-base", "4000"}, ServiceWord::kRun},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseServiceWord(c.arguments), c.word)
            << (c.arguments.empty() ? "(none)" : c.arguments[0]);
    }
}

TEST(LaunchRulesTest, TheSettingAndTheTimeSinceBootDecide) {
    // The uptime limit is exclusive: one millisecond below kRecentBootMilliseconds still launches
    // at service start, the limit itself does not. At log-on the uptime plays no part.
    const struct {
        uint32_t autostart;
        uint64_t uptime;
        bool at_start;
        bool at_log_on;
    } cases[] = {
        {1, 0, true, true},
        {1, kRecentBootMilliseconds - 1, true, true},
        {1, kRecentBootMilliseconds, false, true},  // started by hand long after boot
        {7, 1000, true, true},                      // any nonzero value is on
        {0, 1000, false, false},
        {0, kRecentBootMilliseconds, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LaunchAtServiceStart(c.autostart, c.uptime), c.at_start)
            << c.autostart << " " << c.uptime;
        EXPECT_EQ(LaunchAtLogOn(c.autostart), c.at_log_on) << c.autostart;
    }
}

TEST(LaunchRulesTest, ChoosesTheFirstActiveUserSession) {
    // Session 0 is passed over even when active and session 1 is inactive, which leaves 2 ahead of
    // 3. Without isolation session 0 is the fallback, even for an empty list.
    const struct {
        std::vector<SessionInfo> sessions;
        bool isolated;
        std::optional<uint32_t> chosen;
    } cases[] = {
        {{{0, true}, {1, false}, {2, true}, {3, true}}, true, 2},
        {{{0, true}, {1, false}, {2, true}, {3, true}}, false, 2},
        {{{0, true}, {1, false}}, true, std::nullopt},  // Windows 7 and later: nothing
        {{{0, true}, {1, false}}, false, 0},            // older systems: session 0
        {{}, false, 0},
        {{}, true, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseSession(c.sessions, c.isolated), c.chosen);
}

// Ports whose first `failures` attempts fail: with no session on even attempts, with a failed
// start on odd ones.
struct ScriptedLaunch {
    int failures = 0;
    // Starts at -1 because the session port increments it before use, so the first attempt is
    // number 0. With failures = 4, attempts 0 and 2 find no session, 1 and 3 fail to start, and
    // attempt 4 succeeds.
    int attempt = -1;
    std::vector<std::chrono::milliseconds> waits;
    size_t waits_allowed = 100000;

    // The callbacks capture this, so the script must outlive the ports made from it.
    LaunchPorts Ports() {
        return {[this]() -> std::optional<uint32_t> {
                    ++attempt;
                    if (attempt < failures && attempt % 2 == 0)
                        return std::nullopt;
                    return 5;
                },
                [this](uint32_t session) {
                    EXPECT_EQ(session, 5u);
                    return attempt >= failures;
                },
                [this](std::chrono::milliseconds wait) {
                    waits.push_back(wait);
                    // The wait is recorded before it is counted, so with waits_allowed = 3 the
                    // third wait is the first to return false.
                    return waits.size() < waits_allowed;
                }};
    }
};

TEST(LaunchHostTest, RetriesASecondApartUntilTheHostStarts) {
    // Attempts count from 0, so kLastLaunchAttempt failures still leave one last try that
    // succeeds; one failure more and the launch gives up after the same number of attempts.
    const struct {
        int failures;
        LaunchResult result;
        int attempts;
    } cases[] = {
        {0, LaunchResult::kStarted, 1},
        {1, LaunchResult::kStarted, 2},
        {4, LaunchResult::kStarted, 5},
        {kLastLaunchAttempt, LaunchResult::kStarted, kLastLaunchAttempt + 1},
        {kLastLaunchAttempt + 1, LaunchResult::kGaveUp, kLastLaunchAttempt + 1},
        {100000, LaunchResult::kGaveUp, kLastLaunchAttempt + 1},
    };
    for (const auto& c : cases) {
        ScriptedLaunch script;
        script.failures = c.failures;
        LaunchFlag flag;
        const LaunchOutcome outcome = LaunchHost(flag, script.Ports());
        EXPECT_EQ(outcome.result, c.result) << c.failures;
        EXPECT_EQ(outcome.attempts, c.attempts) << c.failures;
        // Waits fall only between attempts: five attempts make four waits, and no wait follows the
        // last one.
        EXPECT_EQ(script.waits.size(), static_cast<size_t>(c.attempts - 1)) << c.failures;
        for (auto wait : script.waits)
            EXPECT_EQ(wait, 1000ms);
        EXPECT_TRUE(flag.TryBegin()) << "the flag is cleared after the launch";
    }
}

TEST(LaunchHostTest, AStopDuringTheWaitEndsTheLaunch) {
    ScriptedLaunch script;
    script.failures = 100000;
    script.waits_allowed = 3;
    LaunchFlag flag;
    const LaunchOutcome outcome = LaunchHost(flag, script.Ports());
    EXPECT_EQ(outcome.result, LaunchResult::kGaveUp);
    // The first two waits return true and the third false, so attempts 0, 1 and 2 are made and no
    // fourth.
    EXPECT_EQ(outcome.attempts, 3);
    EXPECT_TRUE(flag.TryBegin());
}

TEST(LaunchHostTest, ASecondLaunchWhileOneRunsIsDropped) {
    LaunchFlag flag;
    std::atomic<bool> in_wait{false};
    std::atomic<bool> release{false};
    // The failing start brings the first launch into its wait, where it keeps the flag until
    // release is set. The wait then returns false, so that launch ends instead of trying again.
    LaunchPorts slow{[] { return std::optional<uint32_t>(1); }, [](uint32_t) { return false; },
                     [&](std::chrono::milliseconds) {
                         in_wait = true;
                         while (!release)
                             std::this_thread::yield();
                         return false;
                     }};
    std::thread first([&] { LaunchHost(flag, slow); });
    // The second launch must not begin before the first has taken the flag, and being in the wait
    // proves that it has.
    while (!in_wait)
        std::this_thread::yield();
    int second_starts = 0;
    LaunchPorts counting{[] { return std::optional<uint32_t>(1); },
                         [&](uint32_t) { return ++second_starts > 0; },
                         [](std::chrono::milliseconds) { return true; }};
    const LaunchOutcome dropped = LaunchHost(flag, counting);
    EXPECT_EQ(dropped.result, LaunchResult::kAlreadyLaunching);
    EXPECT_EQ(dropped.attempts, 0);
    EXPECT_EQ(second_starts, 0);
    release = true;
    first.join();
    // Only after the join is the flag sure to be free again; the same ports that were dropped
    // before now start the host.
    EXPECT_EQ(LaunchHost(flag, counting).result, LaunchResult::kStarted);
}

TEST(StatusReporterTest, PendingStatesCountCheckPointsAndOnlyStartPendingRefusesControls) {
    StatusReporter reporter;
    // The steps share one reporter and depend on their order. The check point counter is not reset
    // by kRunning, which reports 0 itself: the start uses 1, so the two stop reports get 2 and 3.
    const struct {
        ServiceState state;
        uint32_t wait_hint;
        uint32_t accepted;
        uint32_t check_point;
    } sequence[] = {
        {ServiceState::kStartPending, 3000, 0, 1}, {ServiceState::kRunning, 0, 0x81, 0},
        {ServiceState::kStopPending, 0, 0x81, 2},  {ServiceState::kStopPending, 0, 0x81, 3},
        {ServiceState::kStopped, 0, 0x81, 0},
    };
    for (const auto& step : sequence) {
        const ServiceStatusReport report = reporter.Report(step.state, step.wait_hint);
        EXPECT_EQ(report.service_type, 0x10u);
        EXPECT_EQ(report.state, step.state);
        EXPECT_EQ(report.controls_accepted, step.accepted);
        EXPECT_EQ(report.exit_code, 0u);
        EXPECT_EQ(report.check_point, step.check_point);
        EXPECT_EQ(report.wait_hint, step.wait_hint);
    }
}

}  // namespace
}  // namespace quivan::service
