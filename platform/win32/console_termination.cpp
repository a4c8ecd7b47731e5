/*
 * Turns console control events, and requests from inside the process, into one event that
 * WaitForTermination blocks on. Nothing resets the event, so once it is set every later wait
 * returns at once.
 */
#include "platform/win32/console_termination.h"

#include <windows.h>

#include <atomic>

namespace quivan {

namespace {

// The wake-up: a manual-reset event created once, and what set it.
HANDLE TerminationEvent() {
    static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}
std::atomic<int> termination_reason{0};

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // Stored before the event is set, so that the woken thread finds it. CTRL_C_EVENT is 0
            // and becomes 1, which keeps it apart from a plain request.
            termination_reason.store(static_cast<int>(event) + 1);
            SetEvent(TerminationEvent());
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void WatchConsoleTermination() {
    TerminationEvent();
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

int WaitForTermination() {
    WaitForSingleObject(TerminationEvent(), INFINITE);
    return termination_reason.load();
}

void RequestTermination() {
    SetEvent(TerminationEvent());
}

}  // namespace quivan
