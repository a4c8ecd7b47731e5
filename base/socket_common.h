// What the socket files (base/socket*.cpp) share: the system's IPv4 address of an endpoint,
// and the few calls each system makes its own way.
#pragma once

#include <chrono>
#include <cstdint>

#include "base/ipv4.h"
#include "base/socket.h"
#include "socket_system.h"

namespace quivan {

inline sockaddr_in MakeSocketAddress(Ipv4 address, uint16_t port) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(port);
    result.sin_addr.s_addr = htonl(address);
    return result;
}

// Writes the address and port of a peer where they are asked for.
inline void StorePeerAddress(const sockaddr_in& peer, Ipv4* address, uint16_t* port) {
    if (address)
        *address = ntohl(peer.sin_addr.s_addr);
    if (port)
        *port = ntohs(peer.sin_port);
}

// True when the socket call that just failed was interrupted by a signal (EINTR; never on
// Windows).
bool InterruptedSocketCall();
// Sets a time-out option (SO_RCVTIMEO, SO_SNDTIMEO) in the system's form of it.
bool SetSocketTimeout(SocketHandle handle, int option, std::chrono::milliseconds timeout);
void CloseSocketHandle(SocketHandle handle);

}  // namespace quivan
