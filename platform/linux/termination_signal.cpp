#include "platform/linux/termination_signal.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#include <csignal>

namespace quivan {

namespace {
sigset_t TerminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGUSR1);  // in-process request
    return set;
}
}  // namespace

void BlockTerminationSignals() {
    sigset_t set = TerminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // A send to a phone that has gone must fail with -1, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
}

int WaitForTermination() {
    sigset_t set = TerminationSet();
    int signal_number = 0;
    while (sigwait(&set, &signal_number) != 0) {
    }
    return signal_number == SIGUSR1 ? 0 : signal_number;
}

void RequestTermination() {
    kill(getpid(), SIGUSR1);
}

}  // namespace quivan
