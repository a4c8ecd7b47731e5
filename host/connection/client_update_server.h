// The phone app's self-update: the host holds a package and its version text in the folder
// "Android" beside the program. An Android phone older than that package is told so, and
// on request the host serves the package once over TCP:
//   phone -> host  "UpdateClient" (one receive of at most 8192 bytes)
//   host -> phone  package size, 8 bytes little-endian, then the package in pieces of 8192
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "base/ipv4.h"
#include "base/socket.h"
#include "platform/ui.h"
#include "protocol/version_reply.h"

namespace quivan {

// The first 15 bytes of the held package's version when it is newer than the phone's; nothing
// when the phone is not an Android phone, is as new or newer, or the version file is missing
// (then the message says so).
std::optional<std::array<uint8_t, kVersionReplyTextBytes>> CheckClientVersion(
    const std::string& client_os, const std::string& client_version,
    const std::filesystem::path& program_directory, MessageBoxPort& messages);

class ClientUpdateServer {
public:
    struct Settings {
        std::filesystem::path program_directory;
        uint16_t port = 28451;
        // How long a server waits for the phone to connect, and then for its request.
        std::chrono::milliseconds accept_timeout = std::chrono::seconds(60);
        std::chrono::milliseconds request_timeout = std::chrono::seconds(30);
    };
    // client_os reads the client OS text the phone sent last.
    ClientUpdateServer(Settings settings, std::function<std::string()> client_os);
    ~ClientUpdateServer();

    // Starts one server for one download; announce sends the one byte 0x03 (listening) to the
    // phone that asked.
    void Start(std::function<void(uint8_t)> announce);
    // Ends every waiting server and joins its thread.
    void Stop();

private:
    struct Server {
        std::mutex listener_lock;  // the listener is shut down from Stop, closed by its thread
        Socket listener;
        std::thread thread;
        std::atomic<bool> done{false};
    };
    void Run(Server& server, std::function<void(uint8_t)> announce);
    void Serve(Socket& connection);
    static void CloseListener(Server& server);
    void ReapFinished();

    Settings settings_;
    std::function<std::string()> client_os_;
    std::mutex lock_;
    std::list<Server> servers_;
    std::atomic<bool> stopping_{false};
};

}  // namespace quivan
