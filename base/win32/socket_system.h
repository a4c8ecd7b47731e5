// Winsock's headers for base/socket*.cpp, and the names in which it differs from BSD sockets
// (base/posix/socket_system.h is theirs). The build puts this folder on the include path of
// those files only.
#pragma once

// winsock2.h must come before the other Winsock headers.
#include <winsock2.h>

#include <ws2tcpip.h>

namespace quivan {

// The type of an address length.
using SockLen = int;
// Winsock raises no signal on a broken connection.
constexpr int kSendFlags = 0;

}  // namespace quivan
