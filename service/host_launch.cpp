/*
 * Holds the launch decisions apart from the system calls, which LaunchHost reaches through the
 * functions in LaunchPorts. It looks up the session afresh on each attempt, so a user who logs on
 * during the retries is still found. StatusReporter separately builds the status records and
 * numbers the pending ones.
 */
#include "service/host_launch.h"

namespace quivan::service {

bool LaunchAtServiceStart(uint32_t autostart, uint64_t uptime_milliseconds) {
    return autostart != 0 && uptime_milliseconds < kRecentBootMilliseconds;
}

bool LaunchAtLogOn(uint32_t autostart) {
    return autostart != 0;
}

std::optional<uint32_t> ChooseSession(const std::vector<SessionInfo>& sessions,
                                      bool session_zero_is_isolated) {
    for (const SessionInfo& session : sessions) {
        if (session.active && session.id != 0)
            return session.id;
    }
    if (session_zero_is_isolated)
        return std::nullopt;
    return 0;
}

LaunchOutcome LaunchHost(LaunchGuard& guard, const LaunchPorts& ports) {
    LaunchOutcome outcome;
    if (!guard.TryBegin()) {
        outcome.result = LaunchResult::kAlreadyLaunching;
        return outcome;
    }
    for (int attempt = 0;; ++attempt) {
        outcome.attempts = attempt + 1;
        if (const std::optional<uint32_t> session = ports.find_session()) {
            if (ports.start_host(*session)) {
                outcome.result = LaunchResult::kStarted;
                break;
            }
        }
        // The attempt test comes first, so the last failure gives up without another wait: at most
        // 601 attempts and 600 waits.
        if (attempt >= kLastLaunchAttempt || !ports.wait(kLaunchRetryWait)) {
            outcome.result = LaunchResult::kGaveUp;
            break;
        }
    }
    guard.End();
    return outcome;
}

ServiceStatusReport StatusReporter::Report(ServiceState state, uint32_t wait_hint) {
    ServiceStatusReport report;
    report.state = state;
    report.wait_hint = wait_hint;
    report.controls_accepted = state == ServiceState::kStartPending ? 0 : kAcceptedWhileRunning;
    const bool settled = state == ServiceState::kRunning || state == ServiceState::kStopped;
    // Pending reports take 1, 2, 3 and so on; a settled state reports 0 and uses up no number.
    report.check_point = settled ? 0 : next_check_point_++;
    return report;
}

}  // namespace quivan::service
