// When and how the startup program starts the host: the launch rules shared by the Windows
// service and the Linux log-on program. The host is started with the word "min"; a host that
// runs already ends such a second start silently, so the launch never looks for one.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quivan::service {

// A service that starts later than this after boot (milliseconds of uptime, a little under
// seven days) was started by hand: it does not launch the host at its own start.
inline constexpr uint64_t kRecentBootMilliseconds = 600000000;
// Attempts are numbered from 0; the one numbered this is the last (601 in all).
inline constexpr int kLastLaunchAttempt = 600;
inline constexpr std::chrono::milliseconds kLaunchRetryWait{1000};

// At the service's own start: the autostart setting is on and the system booted recently.
bool LaunchAtServiceStart(uint32_t autostart, uint64_t uptime_milliseconds);
// At a user's log-on: the autostart setting is on.
bool LaunchAtLogOn(uint32_t autostart);

// One user session as the system lists it.
struct SessionInfo {
    uint32_t id = 0;
    bool active = false;
};

// The session to start the host in: the first active one other than session 0. Without one,
// nothing on client systems from Windows 7 on (session 0 has no desktop there), session 0 on
// the others.
std::optional<uint32_t> ChooseSession(const std::vector<SessionInfo>& sessions,
                                      bool session_zero_is_isolated);

// Keeps two launches from running at once; one that finds another running is dropped.
class LaunchGuard {
public:
    virtual ~LaunchGuard() = default;
    // True when this caller may launch (and must call End after); false when a launch runs.
    virtual bool TryBegin() = 0;
    virtual void End() = 0;
};

// The guard of one process: the launches of its threads.
class LaunchFlag : public LaunchGuard {
public:
    bool TryBegin() override { return !running_.exchange(true); }
    void End() override { running_.store(false); }

private:
    std::atomic<bool> running_{false};
};

struct LaunchPorts {
    // The session to start the host in now, if there is one.
    std::function<std::optional<uint32_t>()> find_session;
    // Starts the host with "min" in the session; true when its process started.
    std::function<bool(uint32_t session)> start_host;
    // Waits before the next attempt; false when the program is stopping.
    std::function<bool(std::chrono::milliseconds)> wait;
};

enum class LaunchResult { kStarted, kGaveUp, kAlreadyLaunching };

struct LaunchOutcome {
    LaunchResult result = LaunchResult::kGaveUp;
    int attempts = 0;  // attempts made (0 when the launch was dropped)
};

// Tries to start the host, attempt after attempt kLaunchRetryWait apart, until it started
// or the last attempt failed.
LaunchOutcome LaunchHost(LaunchGuard& guard, const LaunchPorts& ports);

// The status a service reports to the system, in the system's own numbers.
enum class ServiceState : uint32_t {
    kStopped = 1,
    kStartPending = 2,
    kStopPending = 3,
    kRunning = 4,
};

inline constexpr uint32_t kOwnProcessServiceType = 0x10;
// Stop and session-change notifications.
inline constexpr uint32_t kAcceptedWhileRunning = 0x81;

struct ServiceStatusReport {
    uint32_t service_type = kOwnProcessServiceType;
    ServiceState state = ServiceState::kStopped;
    uint32_t controls_accepted = 0;
    uint32_t exit_code = 0;
    uint32_t check_point = 0;
    uint32_t wait_hint = 0;
};

// The check-point counter starts at 1 and is taken for every report in a pending state.
class StatusReporter {
public:
    ServiceStatusReport Report(ServiceState state, uint32_t wait_hint);

private:
    uint32_t next_check_point_ = 1;
};

}  // namespace quivan::service
