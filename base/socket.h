// A thin portable layer over BSD sockets and Winsock: the only place core code meets the
// socket API. Results follow the socket calls: byte counts or -1, error codes from
// LastSocketError(). Sends never raise SIGPIPE.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/ipv4.h"

namespace quivan {

// The system's handle of a socket: Winsock's SOCKET, a file descriptor elsewhere.
#if defined(_WIN32)
using SocketHandle = uintptr_t;
constexpr SocketHandle kInvalidSocket = ~static_cast<uintptr_t>(0);
#else
using SocketHandle = int;
constexpr SocketHandle kInvalidSocket = -1;
#endif

// Starts the socket library once per process; later calls do nothing. True when usable.
bool StartSocketLibrary();

// The error code of the last failed socket call on this thread.
int LastSocketError();
// The error a bind reports when the port is held exclusively (Windows' 10013, EACCES here).
bool IsAccessDenied(int error);
// The error a bind reports when another socket holds the port (WSAEADDRINUSE, EADDRINUSE).
bool IsAddressInUse(int error);

// On Windows a blocked accept is not woken by shutdown(), and SO_RCVTIMEO does not bound it:
// a listening socket there waits for connections in select() together with a loopback wake
// socket that Shutdown sends to, within the receive time-out.
class Socket {
public:
    Socket() = default;
    explicit Socket(SocketHandle handle) : handle_(handle) {}
    ~Socket() { Close(); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    Socket(Socket&& other) noexcept;
    Socket& operator=(Socket&& other) noexcept;

    static Socket Udp();
    static Socket Tcp();

    bool IsOpen() const { return handle_ != kInvalidSocket; }
    SocketHandle Handle() const { return handle_; }

    // Address reuse (SO_REUSEADDR): a listener rebuilt for the next phone binds while old
    // connections linger, and datagram sockets may share their port. On Windows a stream
    // socket claims its port exclusively instead (SO_EXCLUSIVEADDRUSE): the rebuilt listener
    // binds there anyway, and SO_REUSEADDR would let the bind take a port another program
    // listens on. (A bind to a port held exclusively fails there with the access-denied error.)
    bool SetReuseAddress();
    bool SetBroadcast();
    bool SetReceiveTimeout(std::chrono::milliseconds timeout);
    bool SetSendTimeout(std::chrono::milliseconds timeout);
    // 0 or the error code.
    int Bind(Ipv4 address, uint16_t port);
    int Listen(int backlog);
    // The port the socket is bound to, 0 when unknown.
    uint16_t LocalPort() const;

    // Accepts one connection; an unopened socket on failure (LastSocketError tells why), after
    // Shutdown, or when no connection came within the receive time-out.
    Socket Accept(Ipv4* peer_address = nullptr, uint16_t* peer_port = nullptr);
    // 0 or the error code.
    int Connect(Ipv4 address, uint16_t port);
    // As Connect, giving up after the time-out (then the error is a time-out code).
    int Connect(Ipv4 address, uint16_t port, std::chrono::milliseconds timeout);

    // The first IPv4 address a name resolves to (a dotted address resolves to itself).
    static std::optional<Ipv4> Resolve(const char* host_name);

    // Sends the whole buffer; the byte count or -1.
    int Send(const void* data, size_t length);
    // One receive of at most capacity bytes: the count, 0 at end of stream, -1 on failure.
    int Receive(void* buffer, size_t capacity);
    // One datagram to address:port; the byte count or -1.
    int SendTo(const void* data, size_t length, Ipv4 address, uint16_t port);
    // One datagram: returns its true length, which may exceed capacity (then only capacity
    // bytes were stored and the rest is lost), or -1 on failure.
    int ReceiveFrom(void* buffer, size_t capacity, Ipv4* from_address, uint16_t* from_port);

    // Ends both directions; wakes a thread blocked on the socket. Safe from any thread.
    void Shutdown();
    void Close();

private:
    // Once listening, what Shutdown needs to wake a blocked Accept: 0 or the error code.
    int PrepareWake();

    SocketHandle handle_ = kInvalidSocket;
    // Where shutdown() does not wake a blocked accept (Windows): once listening, a socket that
    // is readable after Shutdown, and the receive time-out that also bounds Accept (0: none).
    // Unused elsewhere.
    SocketHandle wake_ = kInvalidSocket;
    unsigned long receive_timeout_ms_ = 0;
};

}  // namespace quivan
