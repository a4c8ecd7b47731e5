/*
 * Wraps a socket in a reader-writer lock. Calls that use the socket hold the lock shared, while
 * Attach and Close, which change it, hold it alone and so wait for those calls to leave. A thread
 * blocked in Receive keeps its shared hold, so Shutdown has to come first to end that wait.
 */
#include "host/connection/guarded_socket.h"

#include <cerrno>
#include <mutex>

namespace quivan {

namespace {
// What a call on a socket that is not there reports.
constexpr int kNotConnected = ENOTCONN;
}  // namespace

void GuardedSocket::Attach(Socket socket) {
    std::unique_lock lock(lock_);
    socket_ = std::move(socket);
}

bool GuardedSocket::IsOpen() const {
    std::shared_lock lock(lock_);
    return socket_.IsOpen();
}

int GuardedSocket::Send(const void* data, size_t length) {
    std::shared_lock lock(lock_);
    if (!socket_.IsOpen())
        return -1;
    return socket_.Send(data, length);
}

int GuardedSocket::Receive(void* buffer, size_t capacity, int* error) {
    std::shared_lock lock(lock_);
    if (!socket_.IsOpen()) {
        if (error)
            *error = kNotConnected;
        return -1;
    }
    int count = socket_.Receive(buffer, capacity);
    // The error is written only on failure; a count of 0 leaves it untouched.
    if (count < 0 && error)
        *error = LastSocketError();
    return count;
}

void GuardedSocket::Shutdown() {
    // A shared hold is essential: an exclusive one would wait for the very receive it is meant to
    // wake.
    std::shared_lock lock(lock_);
    socket_.Shutdown();
}

void GuardedSocket::Close() {
    std::unique_lock lock(lock_);
    socket_.Close();
}

}  // namespace quivan
