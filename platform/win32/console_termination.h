// Orderly shutdown on Windows: Ctrl+C, Ctrl+Break and the console window's close are turned
// into a wake-up of the one thread that waits for them.
#pragma once

namespace quivan {

// Installs the console control handler; call before starting any thread.
void WatchConsoleTermination();
// Waits until the console asks the process to end or RequestTermination is called; returns
// the console event number plus one, or 0 for a request.
int WaitForTermination();
// Wakes WaitForTermination from inside the process (for a fatal error).
void RequestTermination();

}  // namespace quivan
