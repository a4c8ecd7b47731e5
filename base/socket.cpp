#include "base/socket.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

#if defined(_WIN32)
// winsock2.h must come before the other Winsock headers.
#include <winsock2.h>

#include <mswsock.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace quivan {

namespace {

#if defined(_WIN32)
using SockLen = int;
constexpr int kSendFlags = 0;
constexpr int kShutdownBoth = SD_BOTH;
#else
using SockLen = socklen_t;
constexpr int kSendFlags = MSG_NOSIGNAL;
constexpr int kShutdownBoth = SHUT_RDWR;
#endif

sockaddr_in MakeAddress(Ipv4 address, uint16_t port) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(port);
    result.sin_addr.s_addr = htonl(address);
    return result;
}

bool SetTimeout(SocketHandle handle, int option, std::chrono::milliseconds timeout) {
#if defined(_WIN32)
    DWORD value = static_cast<DWORD>(timeout.count());
#else
    timeval value{};
    value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    value.tv_usec = static_cast<suseconds_t>(timeout.count() % 1000 * 1000);
#endif
    return setsockopt(handle, SOL_SOCKET, option, reinterpret_cast<const char*>(&value),
                      sizeof value) == 0;
}

}  // namespace

bool StartSocketLibrary() {
#if defined(_WIN32)
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        WSADATA data;
        started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    });
    return started;
#else
    return true;
#endif
}

int LastSocketError() {
#if defined(_WIN32)
    return WSAGetLastError();
#else
    return errno;
#endif
}

bool IsAccessDenied(int error) {
#if defined(_WIN32)
    return error == WSAEACCES;
#else
    return error == EACCES;
#endif
}

bool IsAddressInUse(int error) {
#if defined(_WIN32)
    return error == WSAEADDRINUSE;
#else
    return error == EADDRINUSE;
#endif
}

Socket::Socket(Socket&& other) noexcept
    : handle_(std::exchange(other.handle_, kInvalidSocket))
#if defined(_WIN32)
      ,
      wake_(std::exchange(other.wake_, kInvalidSocket)),
      receive_timeout_ms_(std::exchange(other.receive_timeout_ms_, 0))
#endif
{
}

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, kInvalidSocket);
#if defined(_WIN32)
        wake_ = std::exchange(other.wake_, kInvalidSocket);
        receive_timeout_ms_ = std::exchange(other.receive_timeout_ms_, 0);
#endif
    }
    return *this;
}

Socket Socket::Udp() {
    StartSocketLibrary();
    Socket udp(static_cast<SocketHandle>(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)));
#if defined(_WIN32)
    // A datagram sent to a port nobody listens on must not make the next receive fail
    // (Windows reports the ICMP port-unreachable answer as WSAECONNRESET there).
    if (udp.IsOpen()) {
        BOOL report = FALSE;
        DWORD returned = 0;
        WSAIoctl(udp.handle_, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned,
                 nullptr, nullptr);
    }
#endif
    return udp;
}

Socket Socket::Tcp() {
    StartSocketLibrary();
    return Socket(static_cast<SocketHandle>(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)));
}

bool Socket::SetReuseAddress() {
    int on = 1;
    int option = SO_REUSEADDR;
#if defined(_WIN32)
    int type = 0;
    int length = sizeof type;
    if (getsockopt(handle_, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &length) == 0 &&
        type == SOCK_STREAM) {
        option = SO_EXCLUSIVEADDRUSE;
    }
#endif
    return setsockopt(handle_, SOL_SOCKET, option, reinterpret_cast<const char*>(&on), sizeof on) ==
           0;
}

bool Socket::SetBroadcast() {
    int on = 1;
    return setsockopt(handle_, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on),
                      sizeof on) == 0;
}

bool Socket::SetReceiveTimeout(std::chrono::milliseconds timeout) {
#if defined(_WIN32)
    // Also the limit of Accept's wait, which SO_RCVTIMEO does not bound on Windows.
    receive_timeout_ms_ = static_cast<unsigned long>(std::max<int64_t>(0, timeout.count()));
#endif
    return SetTimeout(handle_, SO_RCVTIMEO, timeout);
}

bool Socket::SetSendTimeout(std::chrono::milliseconds timeout) {
    return SetTimeout(handle_, SO_SNDTIMEO, timeout);
}

int Socket::Bind(Ipv4 address, uint16_t port) {
    sockaddr_in local = MakeAddress(address, port);
    if (bind(handle_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        return LastSocketError();
    }
    return 0;
}

int Socket::Listen(int backlog) {
    if (listen(handle_, backlog) != 0)
        return LastSocketError();
#if defined(_WIN32)
    // Accept waits in select() on the listener and on this socket, which Shutdown makes
    // readable by sending it a datagram; the listener turns non-blocking, so that a
    // connection gone between select() and accept() cannot block.
    if (wake_ == kInvalidSocket) {
        wake_ = static_cast<SocketHandle>(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
        sockaddr_in loopback = MakeAddress(MakeIpv4(127, 0, 0, 1), 0);
        u_long non_blocking = 1;
        if (wake_ == kInvalidSocket ||
            bind(wake_, reinterpret_cast<const sockaddr*>(&loopback), sizeof loopback) != 0 ||
            ioctlsocket(handle_, FIONBIO, &non_blocking) != 0) {
            const int error = WSAGetLastError();
            CloseWake();
            return error != 0 ? error : WSAENOBUFS;
        }
    }
#endif
    return 0;
}

uint16_t Socket::LocalPort() const {
    sockaddr_in local{};
    SockLen length = sizeof local;
    if (getsockname(handle_, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return 0;
    return ntohs(local.sin_port);
}

Socket Socket::Accept(Ipv4* peer_address, uint16_t* peer_port) {
    sockaddr_in peer{};
    SockLen length = sizeof peer;
#if defined(_WIN32)
    SocketHandle accepted = kInvalidSocket;
    for (;;) {
        if (wake_ == kInvalidSocket) {
            // Not listening through Listen: a plain blocking accept.
            accepted = static_cast<SocketHandle>(
                accept(handle_, reinterpret_cast<sockaddr*>(&peer), &length));
            break;
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(handle_, &readable);
        FD_SET(wake_, &readable);
        timeval limit{static_cast<long>(receive_timeout_ms_ / 1000),
                      static_cast<long>(receive_timeout_ms_ % 1000 * 1000)};
        const int ready =
            select(0, &readable, nullptr, nullptr, receive_timeout_ms_ != 0 ? &limit : nullptr);
        if (ready == 0) {
            WSASetLastError(WSAETIMEDOUT);
            break;
        }
        if (ready < 0)
            break;
        if (FD_ISSET(wake_, &readable)) {
            WSASetLastError(WSAEINTR);
            break;
        }
        length = sizeof peer;
        accepted =
            static_cast<SocketHandle>(accept(handle_, reinterpret_cast<sockaddr*>(&peer), &length));
        if (accepted != kInvalidSocket) {
            // The accepted socket inherits the listener's non-blocking mode: undo it.
            u_long blocking = 0;
            ioctlsocket(accepted, FIONBIO, &blocking);
            break;
        }
        if (WSAGetLastError() != WSAEWOULDBLOCK && WSAGetLastError() != WSAECONNRESET)
            break;
    }
#else
    auto accepted =
        static_cast<SocketHandle>(accept(handle_, reinterpret_cast<sockaddr*>(&peer), &length));
#endif
    if (accepted != kInvalidSocket) {
        if (peer_address)
            *peer_address = ntohl(peer.sin_addr.s_addr);
        if (peer_port)
            *peer_port = ntohs(peer.sin_port);
    }
    return Socket(accepted);
}

int Socket::Connect(Ipv4 address, uint16_t port) {
    sockaddr_in remote = MakeAddress(address, port);
    if (connect(handle_, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
        return LastSocketError();
    }
    return 0;
}

int Socket::Connect(Ipv4 address, uint16_t port, std::chrono::milliseconds timeout) {
    sockaddr_in remote = MakeAddress(address, port);
    int wait_ms = static_cast<int>(std::max<int64_t>(0, timeout.count()));
#if defined(_WIN32)
    u_long non_blocking = 1;
    if (ioctlsocket(handle_, FIONBIO, &non_blocking) != 0)
        return LastSocketError();
    int error = 0;
    if (connect(handle_, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
        error = WSAGetLastError();
        if (error == WSAEWOULDBLOCK) {
            fd_set writable;
            fd_set failed;
            FD_ZERO(&writable);
            FD_ZERO(&failed);
            FD_SET(handle_, &writable);
            FD_SET(handle_, &failed);
            timeval limit{wait_ms / 1000, wait_ms % 1000 * 1000};
            int ready = select(0, nullptr, &writable, &failed, &limit);
            if (ready == 0) {
                error = WSAETIMEDOUT;
            } else if (ready < 0) {
                error = WSAGetLastError();
            } else {
                int so_error = 0;
                int length = sizeof so_error;
                getsockopt(handle_, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&so_error),
                           &length);
                error = so_error;
            }
        }
    }
    non_blocking = 0;
    ioctlsocket(handle_, FIONBIO, &non_blocking);
    if (error != 0)
        WSASetLastError(error);
    return error;
#else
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
#endif
}

std::optional<Ipv4> Socket::Resolve(const char* host_name) {
    if (host_name == nullptr || !StartSocketLibrary())
        return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    if (getaddrinfo(host_name, nullptr, &hints, &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    std::optional<Ipv4> address;
    for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addr != nullptr) {
            address = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
            break;
        }
    }
    freeaddrinfo(found);
    return address;
}

int Socket::Send(const void* data, size_t length) {
    const char* bytes = static_cast<const char*>(data);
    size_t sent = 0;
    while (sent < length) {
        auto result = send(handle_, bytes + sent, static_cast<int>(length - sent), kSendFlags);
        if (result < 0) {
#if !defined(_WIN32)
            if (errno == EINTR)
                continue;
#endif
            return -1;
        }
        sent += static_cast<size_t>(result);
    }
    return static_cast<int>(sent);
}

int Socket::Receive(void* buffer, size_t capacity) {
    for (;;) {
        auto result = recv(handle_, static_cast<char*>(buffer), static_cast<int>(capacity), 0);
#if !defined(_WIN32)
        if (result < 0 && errno == EINTR)
            continue;
#endif
        return static_cast<int>(result);
    }
}

int Socket::SendTo(const void* data, size_t length, Ipv4 address, uint16_t port) {
    sockaddr_in remote = MakeAddress(address, port);
    auto result = sendto(handle_, static_cast<const char*>(data), static_cast<int>(length),
                         kSendFlags, reinterpret_cast<const sockaddr*>(&remote), sizeof remote);
    return result < 0 ? -1 : static_cast<int>(result);
}

int Socket::ReceiveFrom(void* buffer, size_t capacity, Ipv4* from_address, uint16_t* from_port) {
    sockaddr_in from{};
    SockLen length = sizeof from;
#if defined(_WIN32)
    int result;
    do {
        length = sizeof from;
        result = recvfrom(handle_, static_cast<char*>(buffer), static_cast<int>(capacity), 0,
                          reinterpret_cast<sockaddr*>(&from), &length);
        // An ICMP port-unreachable answer to an earlier send is no failure of this socket.
    } while (result < 0 && WSAGetLastError() == WSAECONNRESET);
    if (result < 0 && WSAGetLastError() == WSAEMSGSIZE)
        result = static_cast<int>(capacity) + 1;
#else
    ssize_t result;
    do {
        result = recvfrom(handle_, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from),
                          &length);
    } while (result < 0 && errno == EINTR);
#endif
    if (result >= 0) {
        if (from_address)
            *from_address = ntohl(from.sin_addr.s_addr);
        if (from_port)
            *from_port = ntohs(from.sin_port);
    }
    return static_cast<int>(result);
}

void Socket::Shutdown() {
#if defined(_WIN32)
    if (wake_ != kInvalidSocket) {
        // The wake socket stays readable from now on: every later Accept ends at once too.
        sockaddr_in self{};
        int self_length = sizeof self;
        if (getsockname(wake_, reinterpret_cast<sockaddr*>(&self), &self_length) == 0) {
            const char byte = 1;
            sendto(wake_, &byte, 1, 0, reinterpret_cast<const sockaddr*>(&self), self_length);
        }
    }
    if (handle_ == kInvalidSocket)
        return;
    // Later calls fail once the socket is shut down; a call already blocked in it (a receive,
    // which shutdown() does not end there) is cancelled.
    shutdown(handle_, kShutdownBoth);
    CancelIoEx(reinterpret_cast<HANDLE>(handle_), nullptr);
#else
    if (handle_ != kInvalidSocket)
        shutdown(handle_, kShutdownBoth);
#endif
}

#if defined(_WIN32)
void Socket::CloseWake() {
    if (wake_ != kInvalidSocket)
        closesocket(wake_);
    wake_ = kInvalidSocket;
}
#endif

void Socket::Close() {
#if defined(_WIN32)
    CloseWake();
#endif
    if (handle_ == kInvalidSocket)
        return;
#if defined(_WIN32)
    closesocket(handle_);
#else
    close(handle_);
#endif
    handle_ = kInvalidSocket;
}

}  // namespace quivan
