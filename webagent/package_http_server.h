// The small HTTP server that hands the phone app's installation package to phones on the
// local network: GET of the package (or of "/") answers 200 with the file, anything else 404.
// One accept thread, one thread per connection, one request per connection.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "base/socket.h"

namespace quivan::webagent {

class PackageHttpServer {
public:
    static constexpr uint16_t kFirstPort = 8451;
    static constexpr int kListenBacklog = 10;
    static constexpr size_t kRequestCapacity = 8192;
    static constexpr size_t kFilePieceSize = 10240;

    explicit PackageHttpServer(std::filesystem::path package, uint16_t first_port = kFirstPort);
    ~PackageHttpServer();
    PackageHttpServer(const PackageHttpServer&) = delete;
    PackageHttpServer& operator=(const PackageHttpServer&) = delete;

    // Binds all local IPv4 addresses on the first port from first_port up that no other socket
    // holds and listens. Returns the port, or 0 when the socket library cannot be started.
    uint16_t Listen();
    // Starts accepting; connections that arrived since Listen wait in the listen queue.
    void Start();
    // Closes the listener and every open connection and waits for every thread. Idempotent.
    void Shutdown();

private:
    // One connection: its thread and its socket. The socket is closed exactly once, by its
    // thread when it is done; Shutdown only wakes it.
    struct Connection {
        std::thread thread;
        std::mutex socket_mutex;
        Socket socket;
        std::atomic<bool> finished{false};
    };

    void AcceptLoop();
    void Serve(Connection& connection);
    // Joins and drops the connections whose threads have finished.
    void ReapFinished();

    const std::filesystem::path package_;
    const uint16_t first_port_;
    Socket listener_;
    std::thread accept_thread_;
    std::mutex connections_mutex_;
    std::list<std::unique_ptr<Connection>> connections_;
};

}  // namespace quivan::webagent
