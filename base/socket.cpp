// The socket calls BSD sockets and Winsock share; socket_posix.cpp and socket_win32.cpp hold
// the rest.
#include "base/socket.h"

#include <algorithm>
#include <utility>

#include "base/socket_common.h"

namespace quivan {

// The source is left unopened with no time-out, so its destructor closes neither handle a second
// time.
Socket::Socket(Socket&& other) noexcept
    : handle_(std::exchange(other.handle_, kInvalidSocket)),
      wake_(std::exchange(other.wake_, kInvalidSocket)),
      receive_timeout_ms_(std::exchange(other.receive_timeout_ms_, 0)) {}

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        // Both old handles must be closed before they are overwritten, or they would leak; the
        // self-assignment test keeps this from closing the very socket being moved.
        Close();
        handle_ = std::exchange(other.handle_, kInvalidSocket);
        wake_ = std::exchange(other.wake_, kInvalidSocket);
        receive_timeout_ms_ = std::exchange(other.receive_timeout_ms_, 0);
    }
    return *this;
}

// A failed socket() needs no branch here: its result equals kInvalidSocket, so the caller finds
// out through IsOpen().
Socket Socket::Tcp() {
    StartSocketLibrary();
    return Socket(static_cast<SocketHandle>(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)));
}

bool Socket::SetBroadcast() {
    int on = 1;
    return setsockopt(handle_, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on),
                      sizeof on) == 0;
}

bool Socket::SetReceiveTimeout(std::chrono::milliseconds timeout) {
    // Also the limit of Accept's wait where SO_RCVTIMEO does not bound it (Windows).
    receive_timeout_ms_ = static_cast<unsigned long>(std::max<int64_t>(0, timeout.count()));
    return SetSocketTimeout(handle_, SO_RCVTIMEO, timeout);
}

bool Socket::SetSendTimeout(std::chrono::milliseconds timeout) {
    return SetSocketTimeout(handle_, SO_SNDTIMEO, timeout);
}

int Socket::Bind(Ipv4 address, uint16_t port) {
    sockaddr_in local = MakeSocketAddress(address, port);
    if (bind(handle_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        return LastSocketError();
    }
    return 0;
}

int Socket::Listen(int backlog) {
    if (listen(handle_, backlog) != 0)
        return LastSocketError();
    // A non-zero result can therefore also come from the wake set-up, after listen() itself has
    // succeeded.
    return PrepareWake();
}

uint16_t Socket::LocalPort() const {
    sockaddr_in local{};
    // In and out: getsockname reads the room available here and writes back the length it used.
    SockLen length = sizeof local;
    if (getsockname(handle_, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return 0;
    return ntohs(local.sin_port);
}

int Socket::Connect(Ipv4 address, uint16_t port) {
    sockaddr_in remote = MakeSocketAddress(address, port);
    if (connect(handle_, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
        return LastSocketError();
    }
    return 0;
}

// Blocks while the name is looked up. The hints restrict the answer to IPv4, and the first usable
// entry wins; the result is in host byte order, as MakeSocketAddress expects it.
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
    // The list belongs to getaddrinfo and is freed once, after the loop; the address was copied
    // out as a number, so it outlives the list.
    freeaddrinfo(found);
    return address;
}

// A stream socket may take only part of the buffer, so the loop goes on from the first unsent
// byte: if 4 of 10 bytes are taken, the next call offers 6 from offset 4. After -1 some bytes may
// already have gone out, so repeating the whole buffer could send them twice.
int Socket::Send(const void* data, size_t length) {
    const char* bytes = static_cast<const char*>(data);
    size_t sent = 0;
    while (sent < length) {
        auto result = send(handle_, bytes + sent, static_cast<int>(length - sent), kSendFlags);
        if (result < 0) {
            if (InterruptedSocketCall())
                continue;
            return -1;
        }
        sent += static_cast<size_t>(result);
    }
    return static_cast<int>(sent);
}

// Only an interrupted call is repeated. A short count is normal on a stream, so a caller that
// needs a fixed number of bytes must loop.
int Socket::Receive(void* buffer, size_t capacity) {
    for (;;) {
        auto result = recv(handle_, static_cast<char*>(buffer), static_cast<int>(capacity), 0);
        if (result < 0 && InterruptedSocketCall())
            continue;
        return static_cast<int>(result);
    }
}

// No loop as in Send: a datagram goes out whole or not at all.
int Socket::SendTo(const void* data, size_t length, Ipv4 address, uint16_t port) {
    sockaddr_in remote = MakeSocketAddress(address, port);
    auto result = sendto(handle_, static_cast<const char*>(data), static_cast<int>(length),
                         kSendFlags, reinterpret_cast<const sockaddr*>(&remote), sizeof remote);
    return result < 0 ? -1 : static_cast<int>(result);
}

// May be called repeatedly, and the destructor relies on that: each handle is marked invalid once
// closed, so a number the system has since given to another socket is not closed by mistake. The
// wake socket goes first because the early return below would skip it.
void Socket::Close() {
    if (wake_ != kInvalidSocket)
        CloseSocketHandle(wake_);
    wake_ = kInvalidSocket;
    if (handle_ == kInvalidSocket)
        return;
    CloseSocketHandle(handle_);
    handle_ = kInvalidSocket;
}

}  // namespace quivan
