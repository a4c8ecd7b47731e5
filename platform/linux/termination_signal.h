// Orderly shutdown on SIGINT and SIGTERM: the signals are blocked in every thread (call
// BlockTerminationSignals before starting any) and taken by one waiting thread.
#pragma once

namespace quivan {

void BlockTerminationSignals();
// Waits until SIGINT or SIGTERM arrives or RequestTermination is called; returns the signal
// number, or 0 for a request.
int WaitForTermination();
// Wakes WaitForTermination from inside the process (for a fatal error).
void RequestTermination();

}  // namespace quivan
