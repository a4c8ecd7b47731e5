/*
 * Wraps one package HTTP server and one set of update information behind C functions that turn
 * exceptions into return values. The server goes through init, start and shutdown in that order,
 * with its pointer guarded by a mutex. The update side is separate: DownloadUPDIN fetches and
 * decrypts the information, and the getters then read from that same object, which has no lock.
 */
#include "webagent/webagent_exports.h"

#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "base/host_files.h"
#include "base/log.h"
#include "base/program_dir.h"
#include "webagent/http_client.h"
#include "webagent/package_http_server.h"
#include "webagent/update_information.h"
#include "webagent/update_settings.h"
#include "webagent/webagent_api.h"

namespace quivan::webagent {
namespace {

constexpr size_t kDownloadCapacity = 8192;

std::mutex server_mutex;
std::unique_ptr<PackageHttpServer> server;

// Written only by DownloadUPDIN; read by the getters on the same thread.
UpdateInformation information;

std::filesystem::path PackagePath() {
    return AndroidFile(ProgramDirectory(), "QuivanPortable.apk");
}

// Shared by the text getters. It reduces the lookup result to 1 or 0 and stops exceptions here,
// since they must not cross the C interface.
int GetValue(const char* key, char* buffer, int length) {
    try {
        return information.GetValue(key, buffer, length) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

}  // namespace
}  // namespace quivan::webagent

using namespace quivan;
using namespace quivan::webagent;

int InitHttpSvr(unsigned short* port) {
    return InitHttpSvrFrom(PackageHttpServer::kFirstPort, port);
}

int InitHttpSvrFrom(unsigned short first_port, unsigned short* port) {
    try {
        std::lock_guard lock(server_mutex);
        // Dropping the old server before the new one binds lets the new one reuse its port. It
        // also means a failed init leaves no server at all, not the previous one.
        server.reset();  // one server at a time
        auto created = std::make_unique<PackageHttpServer>(
            PackagePath(), first_port != 0 ? first_port : PackageHttpServer::kFirstPort);
        uint16_t bound = created->Listen();
        // When nothing was bound, created is destroyed on leaving the block and server stays null.
        // The return value is 1 either way, so callers must check the port for 0.
        if (bound != 0)
            server = std::move(created);
        if (port != nullptr)
            *port = bound;
    } catch (const std::exception& error) {
        Log("webagent: InitHttpSvr failed: %s", error.what());
        if (port != nullptr)
            *port = 0;
    } catch (...) {
        if (port != nullptr)
            *port = 0;
    }
    return 1;
}

int StartHttpSvr() {
    try {
        std::lock_guard lock(server_mutex);
        // Without a successful init this does nothing and still returns 1.
        if (server)
            server->Start();
    } catch (const std::exception& error) {
        Log("webagent: StartHttpSvr failed: %s", error.what());
    } catch (...) {
    }
    return 1;
}

int ShutdownHttpSvr() {
    try {
        // Ownership moves out under the lock, but destruction, which waits for the server's
        // threads, runs after the lock is released. Other exports are not blocked meanwhile and
        // already see a null server. A second call finds nothing to stop.
        std::unique_ptr<PackageHttpServer> stopping;
        {
            std::lock_guard lock(server_mutex);
            stopping = std::move(server);
        }
        stopping.reset();
    } catch (...) {
    }
    return 1;
}

int DownloadUPDIN() {
    try {
        std::vector<char> body(kDownloadCapacity, 0);
        size_t received = 0;
        HttpClient client;
        // Failing here or at the key step returns before information is touched, so values from an
        // earlier download stay readable.
        if (!client.Get(UpdateInformationAddress(), body.data(), body.size(), &received))
            return 0;
        auto material = UpdateKeyMaterial();
        auto key = DeriveUpdateKey(material);
        if (!key)
            return 0;
        // Only the received bytes are passed on, not the zero-filled rest of the 8192-byte buffer.
        return information.Decrypt(*key, reinterpret_cast<const uint8_t*>(body.data()), received)
                   ? 1
                   : 0;
    } catch (const std::exception& error) {
        Log("webagent: DownloadUPDIN failed: %s", error.what());
        return 0;
    } catch (...) {
        return 0;
    }
}

int GetLatestServerVersion(char* buffer, int length) {
    return GetValue("server_ver", buffer, length);
}

int GetDownloadURL(char* buffer, int length) {
    return GetValue("browser_download_url", buffer, length);
}

int GetCornerAdsURL(char* buffer, int length) {
    return GetValue("ads_corner_url", buffer, length);
}

int GetCheckinURL(char* buffer, int length) {
    return GetValue("checkin_url", buffer, length);
}

int IsAdsNeedToShow() {
    try {
        return information.AdsNeedToShow();
    } catch (...) {
        return 0;
    }
}

// The exports keep the signatures their callers look up.
static_assert(std::is_same_v<decltype(InitHttpSvrFrom), InitHttpSvrFromFunction>);
static_assert(std::is_same_v<decltype(StartHttpSvr), StartHttpSvrFunction>);
static_assert(std::is_same_v<decltype(ShutdownHttpSvr), ShutdownHttpSvrFunction>);
