/*
 * Carries out the parts of Socket that differ between systems with POSIX calls, where errno holds
 * the reason for a failure. shutdown() ends a blocked accept by itself here, so listening needs no
 * wake socket. The timed Connect switches the descriptor to non-blocking for its own duration and
 * then restores the old flags.
 */
#include "base/socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/socket_common.h"

namespace quivan {

bool SetSocketTimeout(SocketHandle handle, int option, std::chrono::milliseconds timeout) {
    timeval value{};
    // Split into seconds and microseconds: 1500 ms becomes 1 s and 500000 us. Zero means no
    // time-out to the system.
    value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    value.tv_usec = static_cast<suseconds_t>(timeout.count() % 1000 * 1000);
    return setsockopt(handle, SOL_SOCKET, option, &value, sizeof value) == 0;
}

void CloseSocketHandle(SocketHandle handle) {
    close(handle);
}

bool StartSocketLibrary() {
    return true;
}

int LastSocketError() {
    return errno;
}

bool InterruptedSocketCall() {
    return errno == EINTR;
}

bool IsAccessDenied(int error) {
    return error == EACCES;
}

bool IsAddressInUse(int error) {
    return error == EADDRINUSE;
}

Socket Socket::Udp() {
    return Socket(static_cast<SocketHandle>(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)));
}

bool Socket::SetReuseAddress() {
    int on = 1;
    return setsockopt(handle_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0;
}

int Socket::PrepareWake() {
    // shutdown() wakes a blocked accept here.
    return 0;
}

Socket Socket::Accept(Ipv4* peer_address, uint16_t* peer_port) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    auto accepted =
        static_cast<SocketHandle>(accept(handle_, reinterpret_cast<sockaddr*>(&peer), &length));
    if (accepted != kInvalidSocket)
        StorePeerAddress(peer, peer_address, peer_port);
    return Socket(accepted);
}

int Socket::Connect(Ipv4 address, uint16_t port, std::chrono::milliseconds timeout) {
    sockaddr_in remote = MakeSocketAddress(address, port);
    // Clamped at 0 because poll() takes a negative wait as endless.
    int wait_ms = static_cast<int>(std::max<int64_t>(0, timeout.count()));
    int flags = fcntl(handle_, F_GETFL, 0);
    if (flags < 0 || fcntl(handle_, F_SETFL, flags | O_NONBLOCK) != 0)
        return errno;
    int error = 0;
    if (connect(handle_, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
        error = errno;
        // In both cases the connection attempt goes on in the background; a second connect() would
        // fail with EALREADY, so its end is awaited with poll().
        if (error == EINPROGRESS || error == EINTR) {
            pollfd entry{handle_, POLLOUT, 0};
            int ready;
            do {
                ready = poll(&entry, 1, wait_ms);
            } while (ready < 0 && errno == EINTR);
            if (ready == 0) {
                error = ETIMEDOUT;
            } else if (ready < 0) {
                error = errno;
            } else {
                // A refused connection also ends the poll, so readiness alone does not mean
                // success; SO_ERROR holds the outcome, 0 when connected.
                int so_error = 0;
                socklen_t length = sizeof so_error;
                getsockopt(handle_, SOL_SOCKET, SO_ERROR, &so_error, &length);
                error = so_error;
            }
        }
    }
    fcntl(handle_, F_SETFL, flags);
    // Restoring the flags may have changed errno, so it is set again for callers that ask
    // LastSocketError().
    errno = error;
    return error;
}

int Socket::ReceiveFrom(void* buffer, size_t capacity, Ipv4* from_address, uint16_t* from_port) {
    sockaddr_in from{};
    socklen_t length = sizeof from;
    ssize_t result;
    do {
        // MSG_TRUNC makes the call return the datagram's full length: 1500 bytes arriving for a
        // 1024-byte buffer give 1500, with 1024 stored.
        result = recvfrom(handle_, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from),
                          &length);
    } while (result < 0 && errno == EINTR);
    if (result >= 0)
        StorePeerAddress(from, from_address, from_port);
    return static_cast<int>(result);
}

// The descriptor stays open: closing it while another thread is blocked on it could let its number
// be reused under that thread. Close remains the owner's task.
void Socket::Shutdown() {
    if (handle_ != kInvalidSocket)
        shutdown(handle_, SHUT_RDWR);
}

}  // namespace quivan
