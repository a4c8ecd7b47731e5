// An http:// address taken apart into what one GET needs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quivan::webagent {

struct HttpUrl {
    std::string host;
    uint16_t port = 80;
    // The request target: path and query, with unsafe bytes percent-encoded; never empty.
    std::string path;
    std::string user;
    std::string password;
};

// Parses "http://[user[:password]@]host[:port][/path][?query][#fragment]" (scheme in any
// case). Nothing for another scheme, a bad port, a host with characters no host name has, or
// parts longer than the client's buffers (host 255, path 2047, user and password 127 bytes).
std::optional<HttpUrl> CrackHttpUrl(std::string_view url);

// True for an http:// or https:// address with a host: the only kind of address taken from the
// update information that may be opened.
bool IsWebAddress(std::string_view url);

}  // namespace quivan::webagent
