// The package server against requests written on a plain socket, as a phone's browser sends
// them: built for every platform (the Windows build runs it under Wine, where no curl runs).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/program_dir.h"
#include "base/shared_library.h"
#include "testing/open_descriptors.h"
#include "testing/temp_folder.h"
#include "webagent/package_http_server.h"
#include "webagent/webagent_api.h"
#include "webagent/webagent_test_support.h"

namespace quivan::webagent {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;

// The whole answer, a status line and the blank line, with no headers and no body. Tests compare
// complete responses with it, so a header added to the server's 404 would fail them.
constexpr char kNotFound[] = "HTTP/1.1 404 Not Found\r\n\r\n";

// The standard fixes the output of mt19937, so the same seed gives the same bytes on every
// platform and a failure can be repeated. Each 32-bit output is cut down to one char.
std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator());
    return bytes;
}

// Sends one request and returns everything the server sends until it closes.
std::string Exchange(uint16_t port, const std::string& request) {
    Socket socket = Socket::Tcp();
    // EXPECT rather than ASSERT, because an ASSERT returns without a value and so does not compile
    // in a function that returns a string.
    EXPECT_EQ(socket.Connect(MakeIpv4(127, 0, 0, 1), port), 0);
    // Keeps a server that never closes the connection from holding the test forever.
    socket.SetReceiveTimeout(std::chrono::seconds(20));
    socket.Send(request.data(), request.size());
    std::string response;
    std::vector<char> buffer(65536);
    int count;
    // A count of zero or less ends the loop, so a close and a failure look the same to the caller,
    // who gets the bytes that came before either.
    while ((count = socket.Receive(buffer.data(), buffer.size())) > 0) {
        response.append(buffer.data(), static_cast<size_t>(count));
    }
    return response;
}

// The target goes into the request line unchanged, so a caller can pass a path or a complete
// absolute form.
std::string Get(uint16_t port, const std::string& target) {
    return Exchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nUser-Agent: test\r\nAccept: */*\r\n\r\n");
}

// Compared byte for byte, so the missing space after each header colon is part of the expected
// answer.
std::string OkHeader(size_t size) {
    return "HTTP/1.1 200 OK\r\nContent-Type:application/vnd.android.package-archive\r\n"
           "Content-Length:" +
           std::to_string(size) + "\r\n\r\n";
}

class PackageServerOverSockets : public ::testing::Test {
protected:
    void SetUp() override {
        // With kFilePieceSize at 10240, 100000 bytes are nine full pieces and 7840 bytes over, so
        // the package does not end on a piece boundary.
        package_ = RandomBytes(100000, 1);
        testing::WriteFileBytes(folder_ / "QuivanPortable.apk", package_);
    }
    TempFolder folder_{"quivan-webagent"};
    std::string package_;
};

TEST_F(PackageServerOverSockets, PackageByRootByNameInAnyCaseAndAbsoluteForm) {
    PackageHttpServer server(folder_ / "QuivanPortable.apk");
    const uint16_t port = server.Listen();
    // Only a lower bound, since 8451 itself may be held on the machine running the test. A failed
    // Listen, which returns 0, stops the test here as well.
    ASSERT_GE(port, PackageHttpServer::kFirstPort);
    server.Start();
    const std::string absolute = "http://127.0.0.1:" + std::to_string(port);
    for (const std::string& target :
         {std::string("/"), std::string("/QuivanPortable.apk"), std::string("/quivanportable.apk"),
          std::string("/QUIVANPORTABLE.APK"), absolute + "/QuivanPortable.apk"}) {
        // EXPECT_TRUE on the comparison, not EXPECT_EQ, keeps a failure from printing 100000
        // random bytes.
        EXPECT_TRUE(Get(port, target) == OkHeader(package_.size()) + package_) << target;
    }
}

TEST_F(PackageServerOverSockets, EverythingElseIs404OrClosedWithoutOverrun) {
    PackageHttpServer server(folder_ / "QuivanPortable.apk");
    const uint16_t port = server.Listen();
    server.Start();
    const std::string absolute = "http://127.0.0.1:" + std::to_string(port);
    // The two 300-byte targets exceed kRequestTargetCapacity, 260. The last request is 8197 bytes,
    // five more than kRequestCapacity, and holds no space that would end its target.
    const std::pair<const char*, std::string> cases[] = {
        {"query string", "GET /QuivanPortable.apk?x=1 HTTP/1.1\r\n\r\n"},
        {"other path", "GET /index.html HTTP/1.1\r\n\r\n"},
        {"package in a folder", "GET /dir/QuivanPortable.apk HTTP/1.1\r\n\r\n"},
        {"head request", "HEAD /QuivanPortable.apk HTTP/1.1\r\n\r\n"},
        {"post request", "POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\nx=1"},
        {"300-byte target", "GET /" + std::string(299, 'a') + " HTTP/1.1\r\n\r\n"},
        {"300-byte root-like target", "GET " + std::string(300, '/') + " HTTP/1.1\r\n\r\n"},
        {"absolute form without a path", "GET " + absolute + " HTTP/1.1\r\n\r\n"},
        {"no space after the target", "GET /" + std::string(8192, 'a')},
    };
    // One server takes all the requests in turn, so one that stopped it would show up as a failed
    // connect in the next case.
    for (const auto& [name, request] : cases) {
        const std::string response = Exchange(port, request);
        // An empty response passes too: when a socket is closed with input still unread, TCP may
        // reset the connection and the client can lose an answer already sent.
        EXPECT_TRUE(response.empty() || response == kNotFound) << name << ": " << response;
    }
}

TEST_F(PackageServerOverSockets, MissingPackageIs404) {
    // The path names no existing file, yet Listen and Start are still expected to work; the
    // absence shows only in the answer to a request.
    PackageHttpServer server(folder_ / "absent.apk");
    const uint16_t port = server.Listen();
    server.Start();
    EXPECT_EQ(Get(port, "/QuivanPortable.apk"), kNotFound);
}

TEST_F(PackageServerOverSockets, APortHeldByAnotherProgramMovesTheServerUp) {
    Socket other = Socket::Tcp();
    // Port 0 lets the system pick a free port, which LocalPort then reports, so the test depends
    // on no fixed number.
    ASSERT_EQ(other.Bind(0, 0), 0);
    ASSERT_EQ(other.Listen(1), 0);
    const uint16_t held = other.LocalPort();
    PackageHttpServer server(folder_ / "QuivanPortable.apk", held);
    const uint16_t port = server.Listen();
    // Not held + 1, because that port may be in use as well and the server then moves further up.
    EXPECT_GT(port, held);
    server.Start();
    EXPECT_TRUE(Get(port, "/") == OkHeader(package_.size()) + package_);
    // The other program still has its port: nothing was taken from it.
    Socket client = Socket::Tcp();
    // The connection completes in the listen queue, so this one thread can connect first and
    // accept afterwards without blocking itself.
    ASSERT_EQ(client.Connect(MakeIpv4(127, 0, 0, 1), held), 0);
    Socket accepted = other.Accept();
    EXPECT_TRUE(accepted.IsOpen());
}

TEST_F(PackageServerOverSockets, ConcurrentDownloadsAreByteExactAndShutdownReturns) {
    const std::string big = RandomBytes(4 << 20, 2);
    testing::WriteFileBytes(folder_ / "big.apk", big);
    // Counted after the file is written and before the server exists, so that a difference at the
    // end comes from the server or the downloads.
    const size_t handles = testing::OpenDescriptorCount();
    {
        PackageHttpServer server(folder_ / "big.apk");
        const uint16_t port = server.Listen();
        server.Start();
        // Sized before the threads start and never resized, so the reference each thread holds
        // stays valid and each writes a string of its own.
        std::vector<std::string> responses(8);
        std::vector<std::thread> phones;
        for (auto& response : responses) {
            phones.emplace_back([&response, port] { response = Get(port, "/"); });
        }
        // The joins must come before the responses are read; until then the threads may still be
        // writing them.
        for (auto& phone : phones)
            phone.join();
        for (const auto& response : responses) {
            EXPECT_TRUE(response == OkHeader(big.size()) + big) << response.size() << " bytes";
        }
        server.Shutdown();
        server.Shutdown();  // a second shutdown changes nothing
    }
    // Checked outside the block, when the server is destroyed and each client socket has gone out
    // of scope in Exchange.
    EXPECT_EQ(testing::OpenDescriptorCount(), handles);
}

TEST_F(PackageServerOverSockets, ShutdownDuringADownloadClosesItAndReturns) {
    testing::WriteFileBytes(folder_ / "big.apk", RandomBytes(20 << 20, 3));
    PackageHttpServer server(folder_ / "big.apk");
    const uint16_t port = server.Listen();
    server.Start();
    // A phone that starts a download and stops reading: the server blocks in a send.
    Socket phone = Socket::Tcp();
    ASSERT_EQ(phone.Connect(MakeIpv4(127, 0, 0, 1), port), 0);
    const std::string request = "GET / HTTP/1.1\r\n\r\n";
    phone.Send(request.data(), request.size());
    std::vector<char> buffer(65536);
    // The first bytes prove that the download has begun before the shutdown is tried.
    ASSERT_GT(phone.Receive(buffer.data(), buffer.size()), 0);
    // Time for the unread data to fill the socket buffers, so that the server's send has no more
    // room.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The phone still has its end open and is not reading, so Shutdown has to return without any
    // help from the client.
    server.Shutdown();
    phone.SetReceiveTimeout(std::chrono::seconds(10));
    size_t total = 0;
    int count;
    while ((count = phone.Receive(buffer.data(), buffer.size())) > 0) {
        total += static_cast<size_t>(count);
    }
    EXPECT_LT(total, size_t{20} << 20);
}

// The exports as the host calls them, on the library loaded by path.
TEST(PackageServerLibrary, InitStartShutdownCanBeRepeated) {
    SharedLibrary library;
    ASSERT_TRUE(library.Load(SharedLibrary::PathIn(QUIVAN_BIN_DIR, "webagent"))) << library.Error();
    auto init = library.FindFunction<int(unsigned short*)>("InitHttpSvr");
    auto start = library.FindFunction<int()>("StartHttpSvr");
    auto shutdown = library.FindFunction<int()>("ShutdownHttpSvr");
    // A missing export ends the test here instead of being called through an empty function.
    ASSERT_TRUE(init && start && shutdown);
    // The package the library serves is the one beside this program.
    const auto package = ProgramDirectory() / "Android" / "QuivanPortable.apk";
    // The second round shows that the library, still loaded, can set up a new server after a
    // shutdown.
    for (int round = 0; round < 2; ++round) {
        unsigned short port = 0;
        EXPECT_EQ(init(&port), 1);
        EXPECT_GE(port, PackageHttpServer::kFirstPort);
        EXPECT_EQ(start(), 1);
        const std::string response = Get(port, "/");
        // Whether a package lies there depends on the build, so both outcomes are accepted, but
        // the answer must match the one that applies.
        if (std::filesystem::exists(package)) {
            const std::string bytes = ReadFileBytes(package);
            EXPECT_TRUE(response == OkHeader(bytes.size()) + bytes);
        } else {
            EXPECT_EQ(response, kNotFound);
        }
        EXPECT_EQ(Get(port, "/x"), kNotFound);
        EXPECT_EQ(shutdown(), 1);
    }
    EXPECT_EQ(shutdown(), 1);  // without a server
    // Start reports 1 without a server too, so its result does not tell a caller that one is
    // running.
    EXPECT_EQ(start(), 1);
}

// A host on another port base starts its package server elsewhere than 8451: from the port it
// gives, moving on past a port held by someone else; 0 means from 8451, as InitHttpSvr.
TEST(PackageServerLibrary, InitFromStartsAtTheGivenPortAndSkipsAHeldOne) {
    SharedLibrary library;
    ASSERT_TRUE(library.Load(SharedLibrary::PathIn(QUIVAN_BIN_DIR, "webagent"))) << library.Error();
    auto init_from = library.FindFunction<InitHttpSvrFromFunction>(kInitHttpSvrFromName);
    auto start = library.FindFunction<StartHttpSvrFunction>(kStartHttpSvrName);
    auto shutdown = library.FindFunction<ShutdownHttpSvrFunction>(kShutdownHttpSvrName);
    ASSERT_TRUE(init_from && start && shutdown);
    // A port whose next one is free too, held here while the server looks.
    Socket held;
    uint16_t first = 0;
    // Each try takes a port from the system and binds the one above it to prove that it is free.
    // If the system gives 50000, 50001 is tested; next then goes out of scope and leaves 50001 to
    // the server.
    for (int attempt = 0; attempt < 50 && first == 0; ++attempt) {
        Socket probe = Socket::Tcp();
        ASSERT_EQ(probe.Bind(0, 0), 0);
        const uint16_t candidate = probe.LocalPort();
        Socket next = Socket::Tcp();
        // The limit is tested first: 65535 + 1 cast to uint16_t is 0, and binding port 0 would
        // succeed on some unrelated port.
        if (candidate < 65535 && next.Bind(0, static_cast<uint16_t>(candidate + 1)) == 0 &&
            probe.Listen(1) == 0) {
            // Moved out of the loop body, since probe would otherwise give up the port at the end
            // of this pass.
            held = std::move(probe);
            first = candidate;
        }
    }
    ASSERT_NE(first, 0);

    unsigned short port = 0;
    EXPECT_EQ(init_from(first, &port), 1);
    // An exact port can be expected here because the loop above found the next one free.
    EXPECT_EQ(port, first + 1);
    EXPECT_EQ(start(), 1);
    EXPECT_EQ(Get(port, "/x"), kNotFound);
    EXPECT_EQ(shutdown(), 1);

    held.Close();
    EXPECT_EQ(init_from(first, &port), 1);
    EXPECT_EQ(port, first);
    // This round never calls start, so shutdown must also release a server that only listens; the
    // next init follows directly.
    EXPECT_EQ(shutdown(), 1);

    EXPECT_EQ(init_from(0, &port), 1);
    EXPECT_GE(port, PackageHttpServer::kFirstPort);
    EXPECT_EQ(shutdown(), 1);
}

}  // namespace
}  // namespace quivan::webagent
