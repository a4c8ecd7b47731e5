/*
 * Runs the version check and the one-shot package server against real files in a temporary folder
 * and real loopback connections. The fixture lays out the "Android" folder, and Download plays the
 * phone, returning all the bytes the host sent before the connection ended. In each server test
 * Start comes before Download, because only Start opens a listener, and one Start serves one
 * connection. A refusal shows as an empty string, since the server then closes without even
 * sending the size.
 */
#include "host/connection/client_update_server.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#if defined(__linux__)
#include <sys/syscall.h>
#endif

#include "platform/fake/fake_message_box.h"
#include "testing/eventually.h"
#include "testing/free_port.h"
#include "testing/temp_folder.h"
#if defined(__linux__)
#include "testing/blocked_thread.h"
#endif

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace quivan {
namespace {

using namespace std::chrono_literals;

class ClientUpdateTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(directory / "Android"); }

    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // a server can open it. Binary mode keeps line-feed bytes unchanged on Windows, so the size on
    // disk equals bytes.size().
    void WriteFile(const std::string& name, const std::string& bytes) {
        std::ofstream(directory / "Android" / name, std::ios::binary) << bytes;
    }
    // A port free on every address, as the server binds it.
    static uint16_t FreePort() { return testing::FindFreePortBase(); }
    // Connects to the server, sends request, and reads until the server closes.
    static std::string Download(uint16_t port, const std::string& request) {
        Socket phone = Socket::Tcp();
        // Start returns before its thread has bound the port, so early attempts may fail. Up to
        // 200 tries with 5 ms between them allow about a second, each on a fresh socket because
        // one whose connect failed cannot be reused portably.
        for (int i = 0; i < 200 && phone.Connect(MakeIpv4(127, 0, 0, 1), port) != 0; ++i) {
            phone = Socket::Tcp();
            std::this_thread::sleep_for(5ms);
        }
        phone.Send(request.data(), request.size());
        phone.SetReceiveTimeout(5s);
        std::string received;
        char buffer[65536];
        // Zero (the server closed) and a negative count (an error or the 5 s time-out) both end
        // the loop, so a stalled server shows up as a short reply and not as a hang.
        for (int n; (n = phone.Receive(buffer, sizeof buffer)) > 0;)
            received.append(buffer, n);
        return received;
    }

    testing::TempFolder folder{"quivan-update"};
    const std::filesystem::path directory = folder.Path();
    FakeMessageBox messages;
};

TEST_F(ClientUpdateTest, OnlyAnOlderAndroidPhoneHearsOfTheNewerPackage) {
    WriteFile("verinfo", "1.9");
    struct Case {
        const char* os;
        const char* version;
        bool newer;
    };
    // "1.10" is older than "1.9" here because the texts first differ at the third character, where
    // '1' sorts before '9'. "android" fails because the search for "Android" respects case.
    for (auto c : {Case{"Android 14", "1.8", true}, Case{"Android 14", "1.9", false},
                   Case{"Android 14", "2.0", false}, Case{"Android 14", "1.10", true},
                   Case{"iOS 17", "1.0", false}, Case{"android", "1.0", false}}) {
        auto result = CheckClientVersion(c.os, c.version, directory, messages);
        EXPECT_EQ(result.has_value(), c.newer) << c.os << " " << c.version;
        if (result) {
            EXPECT_EQ((*result)[0], '1');
            // "1.9" fills indexes 0 to 2, so index 3 must be the zero that ends the text.
            EXPECT_EQ((*result)[3], 0);
        }
    }
    EXPECT_TRUE(messages.Messages().empty());
    // Removed, or a folder in its place: missing either way.
    std::filesystem::remove(directory / "Android" / "verinfo");
    EXPECT_FALSE(CheckClientVersion("Android", "1.0", directory, messages));
    std::filesystem::create_directory(directory / "Android" / "verinfo");
    EXPECT_FALSE(CheckClientVersion("Android", "1.0", directory, messages));
    // The path as the system writes it: "Android/verinfo", "Android\verinfo" on Windows.
    const std::u16string missing =
        (std::filesystem::path("Android") / "verinfo").u16string() + u" is missing!";
    EXPECT_EQ(messages.Messages(), (std::vector<std::u16string>{missing, missing}));
    // The check runs on the dispatcher, which never waits for the box.
    for (const FakeMessageBox::Shown& shown : messages.History())
        EXPECT_EQ(shown.kind, FakeMessageBox::Kind::kShown);
}

TEST_F(ClientUpdateTest, ServesThePackageOnceWithItsSize) {
    struct Case {
        const char* name;
        size_t package_size;
        // A std::string and not a char pointer, so that a request can carry zero bytes inside it.
        std::string request;
        bool served;
    };
    // 8193 is one byte more than a piece, so the package goes out as 8192 bytes and then 1. The
    // empty package still yields the 8 size bytes. The 15-byte request is 12 letters and 3 zeros,
    // and matches because the comparison stops at the first zero.
    const Case cases[] = {
        {"8193 bytes", 8193, "UpdateClient", true},
        {"empty package", 0, "UpdateClient", true},
        {"request with zero bytes after it", 10, std::string("UpdateClient\0\0\0", 15), true},
        {"lower case", 10, "updateclient", false},
        {"longer word", 10, "UpdateClients", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string package(c.package_size, '\0');
        // 7 and 256 share no factor, so the pattern runs through all 256 byte values, zero
        // included, before it repeats.
        for (size_t i = 0; i < package.size(); ++i)
            package[i] = static_cast<char>(i * 7);
        WriteFile("QuivanPortable.apk", package);
        uint16_t port = FreePort();
        ClientUpdateServer server({directory, port}, [] { return std::string("Android 14"); });
        std::promise<uint8_t> announced;
        server.Start([&](uint8_t byte) { announced.set_value(byte); });
        // Waits for the server's thread to announce, which it does after its attempt to bind and
        // listen.
        EXPECT_EQ(announced.get_future().get(), 0x03);
        std::string received = Download(port, c.request);
        if (!c.served) {
            EXPECT_TRUE(received.empty());
            continue;
        }
        ASSERT_EQ(received.size(), 8 + c.package_size);
        uint64_t size = 0;
        // Rebuilds the little-endian size from its last byte down: 8193 arrives as 01 20 and six
        // zeros, giving 0x20 at i = 1 and 0x2001 at i = 0. The cast keeps bytes from 0x80 up from
        // being sign-extended.
        for (int i = 7; i >= 0; --i)
            size = size << 8 | static_cast<uint8_t>(received[i]);
        EXPECT_EQ(size, c.package_size);
        EXPECT_EQ(received.substr(8), package);
    }
}

// Whatever stands in the package's place that is not a regular file, the phone gets nothing,
// as for a missing package, and the server is not held up by it.
TEST_F(ClientUpdateTest, PackageThatIsNoRegularFileCountsAsMissing) {
    std::vector<std::string> kinds = {"folder"};
#if !defined(_WIN32)
    // Opening a fifo for reading normally blocks until a writer appears, which would hold up the
    // server's thread and the join in its destructor.
    kinds.push_back("fifo");
#endif
    const std::filesystem::path package = directory / "Android" / "QuivanPortable.apk";
    for (const std::string& kind : kinds) {
        SCOPED_TRACE(kind);
        // Clears the previous kind, as mkfifo fails on an existing path; with nothing there it
        // does no harm.
        std::filesystem::remove_all(package);
        if (kind == "folder")
            std::filesystem::create_directory(package);
#if !defined(_WIN32)
        else
            ASSERT_EQ(mkfifo(package.c_str(), 0600), 0);
#endif
        uint16_t port = FreePort();
        ClientUpdateServer server({directory, port}, [] { return std::string("Android 14"); });
        server.Start([](uint8_t) {});
        EXPECT_TRUE(Download(port, "UpdateClient").empty());
    }
}

TEST_F(ClientUpdateTest, NonAndroidPhoneGetsNothingAndASecondUpdateRightAfterWorks) {
    WriteFile("QuivanPortable.apk", "package");
    uint16_t port = FreePort();
    std::string os = "iOS";
    // The callback reads os by reference for each request, so the change below reaches the next
    // download without a new server. os is changed only after the first download has ended.
    ClientUpdateServer server({directory, port}, [&] { return os; });
    server.Start([](uint8_t) {});
    EXPECT_TRUE(Download(port, "UpdateClient").empty());
    os = "Android 14";
    for (int round = 0; round < 2; ++round) {
        server.Start([](uint8_t) {});
        // 8 size bytes plus the 7 letters of "package". The second round reuses the port at once,
        // which works only if the first listener was closed before the phone saw the end.
        EXPECT_EQ(Download(port, "UpdateClient").size(), 8u + 7) << round;
    }
}

TEST_F(ClientUpdateTest, ServerNobodyConnectsToGivesUpAndStopEndsAWaitingOne) {
    uint16_t port = FreePort();
    // Short time-outs let the server give up after 200 ms and not after the default minute.
    ClientUpdateServer::Settings settings{directory, port, 200ms, 200ms};
    ClientUpdateServer server(settings, [] { return std::string("Android"); });
    std::promise<void> listening;
    server.Start([&](uint8_t) { listening.set_value(); });
    // The announcement follows the bind, so the probe below cannot succeed merely because the
    // server had not taken the port yet.
    listening.get_future().wait();
    // The port is free again once the server has given up.
    EXPECT_TRUE(testing::Eventually([&] {
        Socket probe = Socket::Tcp();
        return probe.Bind(0, port) == 0;
    }));

    // This one keeps the default accept time-out of 60 s, so ending within 5 s can only be the
    // work of Stop.
    ClientUpdateServer waiting({directory, port}, [] { return std::string("Android"); });
#if defined(__linux__)
    // Taken before Start, so that the server's thread can be told apart as the new one.
    const std::vector<pid_t> before = testing::ThreadIds();
    waiting.Start([](uint8_t) {});
    // The stop must end an accept that has really blocked.
    EXPECT_TRUE(testing::WaitUntilNewThreadAsleepIn(before, {SYS_accept, SYS_accept4}));
#else
    std::promise<void> waiting_listens;
    waiting.Start([&](uint8_t) { waiting_listens.set_value(); });
    waiting_listens.get_future().wait();
#endif
    auto started = std::chrono::steady_clock::now();
    waiting.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

}  // namespace
}  // namespace quivan
