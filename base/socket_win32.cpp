// Winsock's side of the socket layer. A blocked accept is not woken by shutdown() here, and
// SO_RCVTIMEO does not bound it: a listener waits for connections in select() together with
// a loopback wake socket that Shutdown sends to, within the receive time-out.
#include "base/socket.h"

#include <mswsock.h>

#include <algorithm>
#include <mutex>

#include "base/socket_common.h"

namespace quivan {

bool SetSocketTimeout(SocketHandle handle, int option, std::chrono::milliseconds timeout) {
    DWORD value = static_cast<DWORD>(timeout.count());
    return setsockopt(handle, SOL_SOCKET, option, reinterpret_cast<const char*>(&value),
                      sizeof value) == 0;
}

void CloseSocketHandle(SocketHandle handle) {
    closesocket(handle);
}

bool StartSocketLibrary() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        WSADATA data;
        started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    });
    return started;
}

int LastSocketError() {
    return WSAGetLastError();
}

bool InterruptedSocketCall() {
    // Winsock's calls are not interrupted by signals (WSAEINTR is a cancelled call).
    return false;
}

bool IsAccessDenied(int error) {
    return error == WSAEACCES;
}

bool IsAddressInUse(int error) {
    return error == WSAEADDRINUSE;
}

Socket Socket::Udp() {
    StartSocketLibrary();
    Socket udp(static_cast<SocketHandle>(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)));
    // A datagram sent to a port nobody listens on must not make the next receive fail
    // (Windows reports the ICMP port-unreachable answer as WSAECONNRESET there).
    if (udp.IsOpen()) {
        BOOL report = FALSE;
        DWORD returned = 0;
        WSAIoctl(udp.handle_, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned,
                 nullptr, nullptr);
    }
    return udp;
}

bool Socket::SetReuseAddress() {
    int on = 1;
    int option = SO_REUSEADDR;
    int type = 0;
    int length = sizeof type;
    if (getsockopt(handle_, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &length) == 0 &&
        type == SOCK_STREAM) {
        option = SO_EXCLUSIVEADDRUSE;
    }
    return setsockopt(handle_, SOL_SOCKET, option, reinterpret_cast<const char*>(&on), sizeof on) ==
           0;
}

int Socket::PrepareWake() {
    // Accept waits in select() on the listener and on this socket, which Shutdown makes
    // readable by sending it a datagram; the listener turns non-blocking, so that a
    // connection gone between select() and accept() cannot block.
    if (wake_ == kInvalidSocket) {
        wake_ = static_cast<SocketHandle>(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
        sockaddr_in loopback = MakeSocketAddress(MakeIpv4(127, 0, 0, 1), 0);
        u_long non_blocking = 1;
        if (wake_ == kInvalidSocket ||
            bind(wake_, reinterpret_cast<const sockaddr*>(&loopback), sizeof loopback) != 0 ||
            ioctlsocket(handle_, FIONBIO, &non_blocking) != 0) {
            const int error = WSAGetLastError();
            if (wake_ != kInvalidSocket)
                closesocket(wake_);
            wake_ = kInvalidSocket;
            return error != 0 ? error : WSAENOBUFS;
        }
    }
    return 0;
}

Socket Socket::Accept(Ipv4* peer_address, uint16_t* peer_port) {
    sockaddr_in peer{};
    int length = sizeof peer;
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
    if (accepted != kInvalidSocket)
        StorePeerAddress(peer, peer_address, peer_port);
    return Socket(accepted);
}

int Socket::Connect(Ipv4 address, uint16_t port, std::chrono::milliseconds timeout) {
    sockaddr_in remote = MakeSocketAddress(address, port);
    int wait_ms = static_cast<int>(std::max<int64_t>(0, timeout.count()));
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
}

int Socket::ReceiveFrom(void* buffer, size_t capacity, Ipv4* from_address, uint16_t* from_port) {
    sockaddr_in from{};
    int length = sizeof from;
    int result;
    do {
        length = sizeof from;
        result = recvfrom(handle_, static_cast<char*>(buffer), static_cast<int>(capacity), 0,
                          reinterpret_cast<sockaddr*>(&from), &length);
        // An ICMP port-unreachable answer to an earlier send is no failure of this socket.
    } while (result < 0 && WSAGetLastError() == WSAECONNRESET);
    if (result < 0 && WSAGetLastError() == WSAEMSGSIZE)
        result = static_cast<int>(capacity) + 1;
    if (result >= 0)
        StorePeerAddress(from, from_address, from_port);
    return result;
}

void Socket::Shutdown() {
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
    shutdown(handle_, SD_BOTH);
    CancelIoEx(reinterpret_cast<HANDLE>(handle_), nullptr);
}

}  // namespace quivan
