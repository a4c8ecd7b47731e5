#include "webagent/package_http_server.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <utility>

#include "base/log.h"
#include "base/regular_file.h"
#include "webagent/package_request.h"

namespace quivan::webagent {

namespace {

constexpr std::string_view kNotFound = "HTTP/1.1 404 Not Found\r\n\r\n";

}  // namespace

PackageHttpServer::PackageHttpServer(std::filesystem::path package, uint16_t first_port)
    : package_(std::move(package)), first_port_(first_port) {}

PackageHttpServer::~PackageHttpServer() {
    Shutdown();
}

uint16_t PackageHttpServer::Listen() {
    if (!StartSocketLibrary())
        return 0;
    for (uint32_t port = first_port_; port <= 65535; ++port) {
        Socket candidate = Socket::Tcp();
        if (!candidate.IsOpen())
            return 0;
        candidate.SetReuseAddress();
        int error = candidate.Bind(0, static_cast<uint16_t>(port));
        if (error == 0)
            error = candidate.Listen(kListenBacklog);
        // Only a port held by someone else moves the search on; any other outcome is final.
        // (A port another socket holds exclusively, as every listener does on Windows, is
        // refused there with the access-denied error rather than address-in-use.)
        if ((IsAddressInUse(error) || IsAccessDenied(error)) && port < 65535)
            continue;
        if (error != 0)
            Log("package server: port %" PRIu32 " not usable (%d)", port, error);
        listener_ = std::move(candidate);
        return static_cast<uint16_t>(port);
    }
    return 0;
}

void PackageHttpServer::Start() {
    if (!listener_.IsOpen() || accept_thread_.joinable())
        return;
    accept_thread_ = std::thread([this] { AcceptLoop(); });
}

void PackageHttpServer::Shutdown() {
    // The listener first, so that the list stops growing before the connections are handled.
    listener_.Shutdown();
    if (accept_thread_.joinable())
        accept_thread_.join();
    listener_.Close();

    std::list<std::unique_ptr<Connection>> connections;
    {
        std::lock_guard lock(connections_mutex_);
        connections.swap(connections_);
    }
    for (auto& connection : connections) {
        {
            std::lock_guard lock(connection->socket_mutex);
            connection->socket.Shutdown();  // a no-op once the thread has closed it
        }
        if (connection->thread.joinable())
            connection->thread.join();
    }
}

void PackageHttpServer::AcceptLoop() {
    for (;;) {
        Socket accepted = listener_.Accept();
        if (!accepted.IsOpen())
            return;  // the listener was shut down, or broke
        ReapFinished();
        auto connection = std::make_unique<Connection>();
        connection->socket = std::move(accepted);
        Connection* raw = connection.get();
        try {
            std::lock_guard lock(connections_mutex_);
            connections_.push_back(std::move(connection));
            raw->thread = std::thread([this, raw] { Serve(*raw); });
        } catch (const std::exception& error) {
            Log("package server: cannot serve a connection: %s", error.what());
            std::lock_guard lock(connections_mutex_);
            if (!connections_.empty() && connections_.back().get() == raw)
                connections_.pop_back();
        }
    }
}

void PackageHttpServer::ReapFinished() {
    std::list<std::unique_ptr<Connection>> finished;
    {
        std::lock_guard lock(connections_mutex_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            auto next = std::next(it);
            if ((*it)->finished)
                finished.splice(finished.end(), connections_, it);
            it = next;
        }
    }
    for (auto& connection : finished)
        connection->thread.join();
}

void PackageHttpServer::Serve(Connection& connection) {
    try {
        std::array<char, kRequestCapacity> buffer{};
        int received = connection.socket.Receive(buffer.data(), buffer.size());
        if (received > 0) {
            std::string_view request(buffer.data(), static_cast<size_t>(received));
            // Only a regular file is the package; anything else in its place is not found.
            RegularFile file;
            if (IsPackageRequest(request))
                file.Open(package_);
            if (file.IsOpen()) {
                const uint64_t size = file.Size();
                buffer.fill(0);
                int length =
                    std::snprintf(buffer.data(), buffer.size(),
                                  "HTTP/1.1 200 OK\r\n"
                                  "Content-Type:application/vnd.android.package-archive\r\n"
                                  "Content-Length:%ju\r\n\r\n",
                                  static_cast<std::uintmax_t>(size));
                if (connection.socket.Send(buffer.data(), static_cast<size_t>(length)) >= 0) {
                    // Exactly the announced length, whatever happens to the file meanwhile.
                    std::array<char, kFilePieceSize> piece;
                    for (uint64_t sent = 0; sent < size;) {
                        const int64_t count = file.Read(
                            piece.data(),
                            static_cast<size_t>(std::min<uint64_t>(piece.size(), size - sent)));
                        if (count <= 0 ||
                            connection.socket.Send(piece.data(), static_cast<size_t>(count)) < 0)
                            break;
                        sent += static_cast<uint64_t>(count);
                    }
                }
            } else {
                connection.socket.Send(kNotFound.data(), kNotFound.size());
            }
        }
    } catch (const std::exception& error) {
        Log("package server: connection failed: %s", error.what());
    }
    {
        std::lock_guard lock(connection.socket_mutex);
        connection.socket.Close();
    }
    connection.finished = true;
}

}  // namespace quivan::webagent
