/*
 * Runs the package server against curl and against raw requests on a plain socket, first as an
 * object in this process and then through the exports of the loaded library. The fixture writes a
 * random package into a temporary folder, and its tests build their own server on a file there.
 * Listen comes first because it yields the port that the requests need, and Start lets them be
 * answered. Curl shows what a real client makes of an answer, while the raw exchange shows the
 * exact bytes, headers included. Some tests also compare the count of open descriptors before and
 * after, to find sockets or files left open.
 */
#include "webagent/package_http_server.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/program_dir.h"
#include "base/shared_library.h"
#include "testing/commands.h"
#include "testing/open_descriptors.h"
#include "testing/temp_folder.h"
#include "webagent/webagent_test_support.h"

namespace quivan::webagent {
namespace {

using testing::CommandOutput;
using testing::ReadFileBytes;
using testing::TempFolder;

// A fixed seed gives the same bytes on every run, so a mismatch can be reproduced.
std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator());
    return bytes;
}

// An empty path gives scheme, host and port without a closing slash, which the case of an absolute
// form without a path relies on.
std::string Url(uint16_t port, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

// Sends one raw request and returns everything the server sends until it closes.
std::string RawExchange(uint16_t port, const std::string& request) {
    Socket socket = Socket::Tcp();
    // A failed connect is recorded but does not end the function; the caller then compares
    // whatever was received, normally nothing.
    EXPECT_EQ(socket.Connect(MakeIpv4(127, 0, 0, 1), port), 0);
    socket.SetReceiveTimeout(std::chrono::seconds(10));
    socket.Send(request.data(), request.size());
    std::string response;
    char buffer[65536];
    int count;
    // Ends on a close as well as on an error or timeout, so a broken download appears as a
    // response that is too short.
    while ((count = socket.Receive(buffer, sizeof buffer)) > 0) {
        response.append(buffer, static_cast<size_t>(count));
    }
    return response;
}

std::string OkHeader(size_t size) {
    return "HTTP/1.1 200 OK\r\nContent-Type:application/vnd.android.package-archive\r\n"
           "Content-Length:" +
           std::to_string(size) + "\r\n\r\n";
}

class PackageServer : public ::testing::Test {
protected:
    void SetUp() override {
        // The size is no multiple of kFilePieceSize: nine pieces of 10240 bytes leave 7840 for the
        // last.
        package_ = RandomBytes(100000, 1);
        testing::WriteFileBytes(folder_ / "QuivanPortable.apk", package_);
    }

    // curl's status code ("000" when the connection closed without an answer) and body.
    std::pair<std::string, std::string> Curl(const std::string& arguments) {
        std::string out = (folder_ / "curl.out").string();
        // When curl gets no answer it may write no file, and the body of the previous call would
        // then be taken for this one.
        std::filesystem::remove(out);
        // The body goes to the file through -o, which leaves the status code from -w as the only
        // standard output to capture.
        std::string code =
            CommandOutput("curl -s --max-time 20 -o " + out + " -w '%{http_code}' " + arguments);
        return {code, ReadFileBytes(out)};
    }

    TempFolder folder_{"quivan-webagent"};
    std::string package_;
};

TEST_F(PackageServer, CurlGetsThePackageByRootByNameInAnyCaseAndInAbsoluteForm) {
    PackageHttpServer server(folder_ / "QuivanPortable.apk");
    uint16_t port = server.Listen();
    ASSERT_GE(port, PackageHttpServer::kFirstPort);
    server.Start();
    for (const char* path : {"/", "/QuivanPortable.apk", "/quivanportable.apk",
                             "/QUIVANPORTABLE.APK", "/QuivanPortable.APK"}) {
        auto [code, body] = Curl(Url(port, path));
        EXPECT_EQ(code, "200") << path;
        EXPECT_TRUE(body == package_) << path << ": " << body.size() << " bytes";
    }
    // The option puts the absolute form on the request line, while the last URL only tells curl
    // where to connect.
    auto [code, body] =
        Curl("--request-target " + Url(port, "/QuivanPortable.apk") + " " + Url(port, "/"));
    EXPECT_EQ(code, "200");
    EXPECT_TRUE(body == package_);

    // Curl reported just status and body, so the exact header is checked once on a raw connection.
    EXPECT_EQ(RawExchange(port, "GET / HTTP/1.1\r\n\r\n"), OkHeader(package_.size()) + package_);
}

TEST_F(PackageServer, EverythingElseIs404OrClosedWithoutOverrun) {
    PackageHttpServer server(folder_ / "QuivanPortable.apk");
    uint16_t port = server.Listen();
    server.Start();
    const std::string base = Url(port, "");
    // With -I curl sends HEAD and with -d it sends POST. Through --request-target the long targets
    // and the bare host reach the server as written, where curl would otherwise build the target
    // from the URL.
    const std::pair<const char*, std::string> cases[] = {
        {"query string", Url(port, "/QuivanPortable.apk?x=1")},
        {"other path", Url(port, "/index.html")},
        {"package in a folder", Url(port, "/dir/QuivanPortable.apk")},
        {"head request", "-I " + Url(port, "/QuivanPortable.apk")},
        {"post request", "-d x=1 " + Url(port, "/")},
        {"300-byte target", "--request-target /" + std::string(299, 'a') + " " + base},
        {"300-byte root-like target", "--request-target " + std::string(300, '/') + " " + base},
        {"absolute form without a path", "--request-target " + base + " " + base},
    };
    for (const auto& [name, arguments] : cases) {
        auto [code, body] = Curl(arguments);
        EXPECT_TRUE(code == "404" || code == "000") << name << ": " << code;
        // curl -I writes the header it got where the others write the body.
        EXPECT_TRUE(body.empty() || body == "HTTP/1.1 404 Not Found\r\n\r\n") << name;
    }
    // Without curl in between, the answer has to be exactly the status line and the blank line.
    EXPECT_EQ(RawExchange(port, "HEAD / HTTP/1.1\r\n\r\n"), "HTTP/1.1 404 Not Found\r\n\r\n");
    // A request filling the whole receive buffer, without a space after the target.
    EXPECT_EQ(RawExchange(port, "GET /" + std::string(8192, 'a')),
              "HTTP/1.1 404 Not Found\r\n\r\n");
}

TEST_F(PackageServer, MissingPackageIs404) {
    PackageHttpServer server(folder_ / "absent.apk");
    uint16_t port = server.Listen();
    server.Start();
    auto [code, body] = Curl(Url(port, "/QuivanPortable.apk"));
    EXPECT_EQ(code, "404");
    // The root is refused as well when the file is absent, since it stands for the same package.
    EXPECT_EQ(RawExchange(port, "GET / HTTP/1.1\r\n\r\n"), "HTTP/1.1 404 Not Found\r\n\r\n");
}

TEST_F(PackageServer, APortHeldByAnotherProgramMovesTheServerUp) {
    // Another listener on the first port tried.
    Socket other = Socket::Tcp();
    // Port 0 makes the system choose, and the port it chose becomes the first one the server
    // tries.
    ASSERT_EQ(other.Bind(0, 0), 0);
    ASSERT_EQ(other.Listen(1), 0);
    uint16_t held = other.LocalPort();
    PackageHttpServer server(folder_ / "QuivanPortable.apk", held);
    uint16_t port = server.Listen();
    // The next port may be taken too, so the test asks only for a higher one.
    EXPECT_GT(port, held);
    server.Start();
    auto [code, body] = Curl(Url(port, "/"));
    EXPECT_EQ(code, "200");
    EXPECT_TRUE(body == package_);
}

TEST_F(PackageServer, ConnectionsMadeBeforeStartAreServedAfterIt) {
    size_t descriptors = testing::OpenDescriptorCount();
    {
        PackageHttpServer server(folder_ / "QuivanPortable.apk");
        uint16_t port = server.Listen();
        std::string response;
        // The thread refers to port and response in this block, so it must be joined before either
        // goes out of scope.
        std::thread early([&] { response = RawExchange(port, "GET / HTTP/1.1\r\n\r\n"); });
        // Gives the client time to connect and send while nothing accepts yet; the system
        // completes the connection in the listen queue.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        server.Start();
        early.join();
        EXPECT_EQ(response, OkHeader(package_.size()) + package_);
        // Several finished downloads, then shutdown.
        for (int i = 0; i < 5; ++i)
            RawExchange(port, "GET / HTTP/1.1\r\n\r\n");
        server.Shutdown();
        server.Shutdown();  // a second shutdown changes nothing
    }
    // By now the server is destroyed and the client sockets are closed, so a higher count would
    // mean that a finished connection kept its descriptor.
    EXPECT_EQ(testing::OpenDescriptorCount(), descriptors);
}

TEST_F(PackageServer, ThirtyTwoConcurrentDownloadsOf20MiBAreByteExact) {
    std::string big = RandomBytes(20 << 20, 2);
    testing::WriteFileBytes(folder_ / "big.apk", big);
    // Reading from standard input makes sha256sum print "-" in place of a file name, so this line
    // can equal the ones from the piped downloads.
    std::string expected = CommandOutput("sha256sum < " + (folder_ / "big.apk").string());
    PackageHttpServer server(folder_ / "big.apk");
    uint16_t port = server.Listen();
    server.Start();
    std::string script;
    for (int i = 0; i < 32; ++i) {
        // The request names QuivanPortable.apk although the file is big.apk: the name in the URL
        // is fixed and does not follow the file on disk. Each download runs in a background
        // subshell with its own result file.
        script += "(curl -s --max-time 60 " + Url(port, "/QuivanPortable.apk") + " | sha256sum > " +
                  (folder_ / ("sum" + std::to_string(i))).string() + ") & ";
    }
    // A plain wait returns 0 whatever the jobs returned, so a failed download shows in its
    // checksum and not in the exit code.
    script += "wait";
    ASSERT_EQ(testing::RunCommand(script).exit_code, 0);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(ReadFileBytes(folder_ / ("sum" + std::to_string(i))), expected) << i;
    }
}

TEST_F(PackageServer, ShutdownDuringADownloadClosesItAndReturns) {
    testing::WriteFileBytes(folder_ / "big.apk", RandomBytes(20 << 20, 3));
    // Taken before the server and the phone exist, so both must have given back their descriptors
    // by the final count.
    size_t descriptors = testing::OpenDescriptorCount();
    PackageHttpServer server(folder_ / "big.apk");
    uint16_t port = server.Listen();
    server.Start();

    // A phone that starts a download and stops reading: the server blocks in a send.
    Socket phone = Socket::Tcp();
    ASSERT_EQ(phone.Connect(MakeIpv4(127, 0, 0, 1), port), 0);
    std::string request = "GET / HTTP/1.1\r\n\r\n";
    phone.Send(request.data(), request.size());
    char buffer[65536];
    ASSERT_GT(phone.Receive(buffer, sizeof buffer), 0);
    // Lets the unread data fill the buffers, so that Shutdown meets a connection thread that is
    // blocked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    server.Shutdown();
    // The download ends short of the file.
    phone.SetReceiveTimeout(std::chrono::seconds(10));
    size_t total = 0;
    int count;
    while ((count = phone.Receive(buffer, sizeof buffer)) > 0)
        total += static_cast<size_t>(count);
    EXPECT_LT(total, size_t{20} << 20);
    // The phone's own socket was opened after the first count and has to go before the second. The
    // server object is still alive, so Shutdown alone must have released its descriptors.
    phone.Close();
    EXPECT_EQ(testing::OpenDescriptorCount(), descriptors);
}

// The exports as the host calls them, on the library loaded by path.
TEST(PackageServerExports, InitStartShutdownCanBeRepeated) {
    SharedLibrary library;
    ASSERT_TRUE(library.Load(std::filesystem::path(QUIVAN_BIN_DIR) / "webagent.so"))
        << library.Error();
    auto init = library.FindFunction<int(unsigned short*)>("InitHttpSvr");
    auto start = library.FindFunction<int()>("StartHttpSvr");
    auto shutdown = library.FindFunction<int()>("ShutdownHttpSvr");
    ASSERT_TRUE(init && start && shutdown);

    // The package the library serves is the one beside this program.
    auto package = ProgramDirectory() / "Android" / "QuivanPortable.apk";
    // Two rounds on one loaded library show that shutdown leaves it ready for another init.
    for (int round = 0; round < 2; ++round) {
        unsigned short port = 0;
        EXPECT_EQ(init(&port), 1);
        EXPECT_GE(port, PackageHttpServer::kFirstPort);
        EXPECT_EQ(start(), 1);
        std::string response = RawExchange(port, "GET / HTTP/1.1\r\n\r\n");
        // The build may or may not have put a package there, and the expected answer follows what
        // is on disk.
        if (std::filesystem::exists(package)) {
            std::string bytes = ReadFileBytes(package);
            EXPECT_TRUE(response == OkHeader(bytes.size()) + bytes);
        } else {
            EXPECT_EQ(response, "HTTP/1.1 404 Not Found\r\n\r\n");
        }
        EXPECT_EQ(RawExchange(port, "GET /x HTTP/1.1\r\n\r\n"), "HTTP/1.1 404 Not Found\r\n\r\n");
        EXPECT_EQ(shutdown(), 1);
    }
    EXPECT_EQ(shutdown(), 1);  // without a server
    // Succeeds with no server as well, so a result of 1 does not prove that one is running.
    EXPECT_EQ(start(), 1);
}

}  // namespace
}  // namespace quivan::webagent
