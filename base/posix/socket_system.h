// The system's socket headers for base/socket*.cpp, and the names in which BSD sockets and
// Winsock differ (base/win32/socket_system.h is Winsock's). The build puts this folder on the
// include path of those files only.
#pragma once

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace quivan {

// The type of an address length.
using SockLen = socklen_t;
// Sends never raise SIGPIPE.
constexpr int kSendFlags = MSG_NOSIGNAL;

}  // namespace quivan
