// The package server's exports of the webagent library, as its callers look them up by name.
#pragma once

namespace quivan {

inline constexpr char kWebagentLibraryName[] = "webagent";
inline constexpr char kInitHttpSvrFromName[] = "InitHttpSvrFrom";
inline constexpr char kStartHttpSvrName[] = "StartHttpSvr";
inline constexpr char kShutdownHttpSvrName[] = "ShutdownHttpSvr";

// InitHttpSvrFrom(first port, port out): binds the server on the first free port from the
// first port up and writes it out (0 when the socket library cannot be started).
using InitHttpSvrFromFunction = int(unsigned short first_port, unsigned short* port);
using StartHttpSvrFunction = int();
using ShutdownHttpSvrFunction = int();

}  // namespace quivan
