// A connected socket that several threads use at once: sends and receives run side by side,
// Shutdown wakes every thread blocked in one, and Close waits until no call is inside the
// socket, so a descriptor is never closed under a thread nor reused by a late call.
#pragma once

#include <cstddef>
#include <shared_mutex>

#include "base/socket.h"

namespace quivan {

class GuardedSocket {
public:
    GuardedSocket() = default;
    GuardedSocket(const GuardedSocket&) = delete;
    GuardedSocket& operator=(const GuardedSocket&) = delete;

    // Holds socket from now on; a socket held before is closed (Shutdown it first when a
    // thread may be blocked in it).
    void Attach(Socket socket);
    bool IsOpen() const;

    // Sends the whole buffer: the byte count or -1.
    int Send(const void* data, size_t length);
    // One receive: the count, 0 at the end of the stream, -1 on failure (error says why).
    int Receive(void* buffer, size_t capacity, int* error);
    // Ends both directions: blocked calls return and later ones fail. The socket stays open.
    void Shutdown();
    // Waits until no call is inside the socket, then closes it.
    void Close();

private:
    mutable std::shared_mutex lock_;
    Socket socket_;
};

}  // namespace quivan
