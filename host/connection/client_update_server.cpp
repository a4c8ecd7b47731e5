#include "host/connection/client_update_server.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/host_files.h"
#include "base/log.h"
#include "base/regular_file.h"
#include "base/utf16.h"
#include "protocol/client_update.h"
#include "protocol/reply_bytes.h"

namespace quivan {

namespace {
constexpr size_t kVersionBytes = 16;
constexpr size_t kPieceBytes = 8192;

bool IsAndroid(const std::string& os) {
    return os.find("Android") != std::string::npos;
}

constexpr char kVersionFileName[] = "verinfo";
constexpr char kPackageFileName[] = "QuivanPortable.apk";
}  // namespace

std::optional<std::array<uint8_t, kVersionReplyTextBytes>> CheckClientVersion(
    const std::string& client_os, const std::string& client_version,
    const std::filesystem::path& program_directory, MessageBoxPort& messages) {
    if (!IsAndroid(client_os))
        return std::nullopt;
    // Anything that cannot be read as a file (a folder in its place, for one) is missing.
    RegularFile file;
    char buffer[kVersionBytes + 1] = {};
    size_t read = 0;
    bool readable = file.Open(AndroidFile(program_directory, kVersionFileName));
    while (readable && read < kVersionBytes) {
        const int64_t count = file.Read(buffer + read, kVersionBytes - read);
        readable = count >= 0;
        if (count <= 0)
            break;
        read += static_cast<size_t>(count);
    }
    if (!readable) {
        messages.ShowMessage(
            (std::filesystem::path("Android") / kVersionFileName).u16string() + u" is missing!",
            MessageIcon::kInformation);
        return std::nullopt;
    }
    // Text order, character by character: "1.10" counts as older than "1.9".
    if (std::strcmp(client_version.c_str(), buffer) >= 0)
        return std::nullopt;
    std::array<uint8_t, kVersionReplyTextBytes> version{};
    std::memcpy(version.data(), buffer, version.size());
    return version;
}

ClientUpdateServer::ClientUpdateServer(Settings settings, std::function<std::string()> client_os)
    : settings_(std::move(settings)), client_os_(std::move(client_os)) {}

ClientUpdateServer::~ClientUpdateServer() {
    Stop();
}

void ClientUpdateServer::Start(std::function<void(uint8_t)> announce) {
    std::lock_guard lock(lock_);
    if (stopping_.load())
        return;
    ReapFinished();
    Server& server = servers_.emplace_back();
    server.listener = Socket::Tcp();
    server.listener.SetReuseAddress();
    server.thread = std::thread([this, &server, announce = std::move(announce)] {
        Run(server, announce);
        server.done.store(true);
    });
}

void ClientUpdateServer::ReapFinished() {
    for (auto it = servers_.begin(); it != servers_.end();) {
        if (it->done.load()) {
            it->thread.join();
            it = servers_.erase(it);
        } else {
            ++it;
        }
    }
}

void ClientUpdateServer::Stop() {
    std::lock_guard lock(lock_);
    stopping_.store(true);
    for (auto& server : servers_) {
        std::lock_guard listener_lock(server.listener_lock);
        server.listener.Shutdown();
    }
    for (auto& server : servers_) {
        if (server.thread.joinable())
            server.thread.join();
    }
    servers_.clear();
}

void ClientUpdateServer::Run(Server& server, std::function<void(uint8_t)> announce) {
    int bind_error = server.listener.Bind(0, settings_.port);
    if (bind_error == 0)
        bind_error = server.listener.Listen(1);
    // The phone hears that the server listens even when the port is taken (by a server that
    // still waits for an earlier phone); its connection then goes to that one.
    announce(kReplyUpdateServerListening);
    if (bind_error != 0) {
        Log("update: cannot listen on TCP %u (error %d)", settings_.port, bind_error);
        CloseListener(server);
        return;
    }
    {
        // Stop shuts the listener down after it has set stopping_: either that is seen here,
        // or the shutdown comes after the listen and wakes the accept.
        std::lock_guard lock(server.listener_lock);
        if (stopping_.load())
            return;
    }
    // A phone that never comes frees the port after the time-out.
    server.listener.SetReceiveTimeout(settings_.accept_timeout);
    Ipv4 peer = 0;
    Socket connection = server.listener.Accept(&peer);
    if (!connection.IsOpen()) {
        Log("update: no phone connected to TCP %u", settings_.port);
        CloseListener(server);
        return;
    }
    // One connection per server: the port is free again before the phone sees the end, so a
    // second update right after this one can listen on it.
    CloseListener(server);
    Log("update: %s connected", FormatIpv4(peer).c_str());
    Serve(connection);
    connection.Shutdown();
    connection.Close();
}

void ClientUpdateServer::CloseListener(Server& server) {
    std::lock_guard lock(server.listener_lock);
    server.listener.Close();
}

void ClientUpdateServer::Serve(Socket& connection) {
    connection.SetReceiveTimeout(settings_.request_timeout);
    std::vector<char> request(kUpdateRequestCapacity + 1, 0);
    int received = connection.Receive(request.data(), kUpdateRequestCapacity);
    if (received <= 0 || std::strcmp(request.data(), kUpdateRequestText) != 0) {
        Log("update: the request was not \"%s\"", kUpdateRequestText);
        return;
    }
    if (!IsAndroid(client_os_())) {
        Log("update: the phone is not an Android phone");
        return;
    }
    // Only a regular file is a package: anything else in its place counts as missing.
    const std::filesystem::path package_file =
        AndroidFile(settings_.program_directory, kPackageFileName);
    RegularFile package;
    if (!package.Open(package_file)) {
        Log("update: %s is missing", package_file.string().c_str());
        return;
    }
    const uint64_t size = package.Size();
    const auto size_bytes = SerializePackageSize(size);
    if (connection.Send(size_bytes.data(), size_bytes.size()) < 0)
        return;
    std::vector<char> piece(kPieceBytes);
    uint64_t sent = 0;
    // Exactly the announced size: a file that grew meanwhile is not sent beyond it, one that
    // shrank ends the connection short of it.
    while (sent < size) {
        const int64_t count = package.Read(
            piece.data(), static_cast<size_t>(std::min<uint64_t>(piece.size(), size - sent)));
        if (count <= 0 || connection.Send(piece.data(), static_cast<size_t>(count)) < 0)
            break;
        sent += static_cast<uint64_t>(count);
    }
    Log("update: sent %llu of %llu package bytes", static_cast<unsigned long long>(sent),
        static_cast<unsigned long long>(size));
}

}  // namespace quivan
