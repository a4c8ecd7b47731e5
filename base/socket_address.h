// The system's IPv4 socket address, for base/socket*.cpp.
#pragma once

#include <cstdint>

#include "base/ipv4.h"
#include "socket_system.h"

namespace quivan {

inline sockaddr_in MakeSocketAddress(Ipv4 address, uint16_t port) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(port);
    result.sin_addr.s_addr = htonl(address);
    return result;
}

}  // namespace quivan
