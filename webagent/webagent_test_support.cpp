/*
 * Implements the test helpers. The HTTP server runs its single exchange on its own thread, which
 * the constructor starts once the port is known. The request text is shared with that thread
 * without a lock, so it is read only after a join.
 */
#include "webagent/webagent_test_support.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace quivan::testing {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ToHex(const uint8_t* bytes, size_t length) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < length; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0xF];
    }
    return hex;
}

// Takes two digits at a time and ignores an odd last one: "0aff1" gives 0x0a and 0xff. A pair that
// does not start as a number makes std::stoi throw.
std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

OneShotHttpServer::OneShotHttpServer(std::vector<std::string> pieces, bool hold_open)
    : listener_(Socket::Tcp()) {
    // Port 0 lets the system pick a free port, so it can be read back only after binding.
    // Listening starts before the thread does, so a client may connect as soon as the constructor
    // returns.
    listener_.Bind(MakeIpv4(127, 0, 0, 1), 0);
    listener_.Listen(1);
    port_ = listener_.LocalPort();
    thread_ = std::thread([this, pieces = std::move(pieces), hold_open] {
        connection_ = listener_.Accept();
        if (!connection_.IsOpen())
            return;
        char byte;
        // Reading single bytes stops exactly after the empty line and leaves any request body
        // unread.
        while (request_.find("\r\n\r\n") == std::string::npos &&
               connection_.Receive(&byte, 1) == 1) {
            request_ += byte;
        }
        if (hold_open) {
            // Wait for the client to give up (or for the destructor to shut the socket).
            while (connection_.Receive(&byte, 1) > 0) {
            }
            return;
        }
        for (const auto& piece : pieces) {
            connection_.Send(piece.data(), piece.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        connection_.Shutdown();
    });
}

OneShotHttpServer::~OneShotHttpServer() {
    // The thread may still be waiting in Accept if no client ever connected, so the listener is
    // shut down before the join.
    listener_.Shutdown();
    if (thread_.joinable())
        thread_.join();
}

std::string OneShotHttpServer::Request() {
    if (thread_.joinable())
        thread_.join();
    return request_;
}

}  // namespace quivan::testing
