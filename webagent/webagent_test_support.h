// Helpers for the webagent tests: file bytes, hex texts, and a one-connection HTTP server on
// loopback that answers with prepared bytes.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/socket.h"

namespace quivan::testing {

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);
std::string ToHex(const uint8_t* bytes, size_t length);
std::vector<uint8_t> FromHex(const std::string& hex);

// Accepts one connection on 127.0.0.1, reads the request up to its empty line, then sends the
// pieces one by one with a pause between them (so that they arrive as separate segments) and
// closes the connection. With hold_open it sends nothing and keeps the connection until the
// client closes it.
class OneShotHttpServer {
public:
    explicit OneShotHttpServer(std::vector<std::string> pieces, bool hold_open = false);
    ~OneShotHttpServer();
    uint16_t Port() const { return port_; }
    // The request received; waits for the connection to end.
    std::string Request();

private:
    Socket listener_;
    Socket connection_;
    uint16_t port_ = 0;
    std::string request_;
    std::thread thread_;
};

}  // namespace quivan::testing
