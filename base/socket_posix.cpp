#include "base/socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/socket_address.h"

namespace quivan {

namespace {

bool SetTimeout(SocketHandle handle, int option, std::chrono::milliseconds timeout) {
    timeval value{};
    value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    value.tv_usec = static_cast<suseconds_t>(timeout.count() % 1000 * 1000);
    return setsockopt(handle, SOL_SOCKET, option, &value, sizeof value) == 0;
}

}  // namespace

bool StartSocketLibrary() {
    return true;
}

int LastSocketError() {
    return errno;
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

bool Socket::SetReceiveTimeout(std::chrono::milliseconds timeout) {
    return SetTimeout(handle_, SO_RCVTIMEO, timeout);
}

bool Socket::SetSendTimeout(std::chrono::milliseconds timeout) {
    return SetTimeout(handle_, SO_SNDTIMEO, timeout);
}

int Socket::Listen(int backlog) {
    if (listen(handle_, backlog) != 0)
        return LastSocketError();
    return 0;
}

Socket Socket::Accept(Ipv4* peer_address, uint16_t* peer_port) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    auto accepted =
        static_cast<SocketHandle>(accept(handle_, reinterpret_cast<sockaddr*>(&peer), &length));
    if (accepted != kInvalidSocket) {
        if (peer_address)
            *peer_address = ntohl(peer.sin_addr.s_addr);
        if (peer_port)
            *peer_port = ntohs(peer.sin_port);
    }
    return Socket(accepted);
}

int Socket::Connect(Ipv4 address, uint16_t port, std::chrono::milliseconds timeout) {
    sockaddr_in remote = MakeSocketAddress(address, port);
    int wait_ms = static_cast<int>(std::max<int64_t>(0, timeout.count()));
    int flags = fcntl(handle_, F_GETFL, 0);
    if (flags < 0 || fcntl(handle_, F_SETFL, flags | O_NONBLOCK) != 0)
        return errno;
    int error = 0;
    if (connect(handle_, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
        error = errno;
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
                int so_error = 0;
                socklen_t length = sizeof so_error;
                getsockopt(handle_, SOL_SOCKET, SO_ERROR, &so_error, &length);
                error = so_error;
            }
        }
    }
    fcntl(handle_, F_SETFL, flags);
    errno = error;
    return error;
}

int Socket::Send(const void* data, size_t length) {
    const char* bytes = static_cast<const char*>(data);
    size_t sent = 0;
    while (sent < length) {
        auto result = send(handle_, bytes + sent, static_cast<int>(length - sent), kSendFlags);
        if (result < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        sent += static_cast<size_t>(result);
    }
    return static_cast<int>(sent);
}

int Socket::Receive(void* buffer, size_t capacity) {
    for (;;) {
        auto result = recv(handle_, static_cast<char*>(buffer), static_cast<int>(capacity), 0);
        if (result < 0 && errno == EINTR)
            continue;
        return static_cast<int>(result);
    }
}

int Socket::ReceiveFrom(void* buffer, size_t capacity, Ipv4* from_address, uint16_t* from_port) {
    sockaddr_in from{};
    socklen_t length = sizeof from;
    ssize_t result;
    do {
        result = recvfrom(handle_, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from),
                          &length);
    } while (result < 0 && errno == EINTR);
    if (result >= 0) {
        if (from_address)
            *from_address = ntohl(from.sin_addr.s_addr);
        if (from_port)
            *from_port = ntohs(from.sin_port);
    }
    return static_cast<int>(result);
}

void Socket::Shutdown() {
    if (handle_ != kInvalidSocket)
        shutdown(handle_, SHUT_RDWR);
}

void Socket::Close() {
    if (handle_ == kInvalidSocket)
        return;
    close(handle_);
    handle_ = kInvalidSocket;
}

}  // namespace quivan
