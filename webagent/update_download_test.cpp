// The update information end to end: the webagent library, loaded by path as the host loads
// it, downloads from a server on loopback a body made by the openssl command.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/shared_library.h"
#include "testing/commands.h"
#include "testing/temp_folder.h"
#include "webagent/http_client.h"
#include "webagent/update_cipher.h"
#include "webagent/update_settings.h"
#include "webagent/webagent_test_support.h"

namespace quivan::webagent {
namespace {

using testing::OneShotHttpServer;
using testing::TempFolder;

using Download = int();
using Getter = int(char*, int);
using Flag = int();

// Encrypts plain as the library expects it: under the key derived from the configured material,
// with a zero IV. Passing the key with -K keeps openssl from deriving one from a password and from
// putting a salt header before the cipher text. The result is read before the folder object goes
// out of scope.
std::string EncryptedInformation(const std::string& plain) {
    auto material = testing::FromHex(QUIVAN_UPDATE_KEY_MATERIAL);
    auto key = DeriveUpdateKey(material);
    EXPECT_TRUE(key);
    TempFolder folder{"quivan-webagent"};
    testing::WriteFileBytes(folder / "plain", plain);
    std::string command = "openssl enc -aes-128-cbc -K " + testing::ToHex(key->data(), 16) +
                          " -iv 00000000000000000000000000000000 -in " +
                          (folder / "plain").string() + " -out " + (folder / "cipher").string();
    EXPECT_EQ(testing::RunCommand(command).exit_code, 0);
    return testing::ReadFileBytes(folder / "cipher");
}

// HTTP gives chunk sizes in hexadecimal: a chunk of 37 bytes is announced as 25.
std::string Hex(size_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%zX", value);
    return text;
}

// Loads the built library and calls it only through its exported names, so the tests cover the
// exports as well as the download. Each test points the library at its own server through the
// environment, calls download_ and then reads the values back through the getters.
class UpdateDownload : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT here keeps the test body from running, so the function pointers are not
        // called while null.
        ASSERT_TRUE(library_.Load(std::filesystem::path(QUIVAN_BIN_DIR) / "webagent.so"))
            << library_.Error();
        download_ = library_.FindFunction<Download>("DownloadUPDIN");
        version_ = library_.FindFunction<Getter>("GetLatestServerVersion");
        download_url_ = library_.FindFunction<Getter>("GetDownloadURL");
        corner_url_ = library_.FindFunction<Getter>("GetCornerAdsURL");
        checkin_url_ = library_.FindFunction<Getter>("GetCheckinURL");
        show_ads_ = library_.FindFunction<Flag>("IsAdsNeedToShow");
        ASSERT_TRUE(download_ && version_ && download_url_ && corner_url_ && checkin_url_ &&
                    show_ads_);
    }
    // The environment belongs to the whole process, so an address left behind would reach the
    // tests that follow.
    void TearDown() override { unsetenv(kUpdateAddressVariable); }

    // Call this before download_. The library shares this process's environment, so it sees the
    // new address without being loaded again.
    void PointAt(uint16_t port) {
        std::string url = "http://127.0.0.1:" + std::to_string(port) + "/updin";
        setenv(kUpdateAddressVariable, url.c_str(), 1);
    }

    std::string Get(Getter* getter, int length = 2084) {
        std::string buffer(static_cast<size_t>(length), '\0');
        if (getter(buffer.data(), length) != 1)
            return "<none>";
        return buffer.substr(0, buffer.find('\0'));
    }

    SharedLibrary library_;
    Download* download_ = nullptr;
    Getter* version_ = nullptr;
    Getter* download_url_ = nullptr;
    Getter* corner_url_ = nullptr;
    Getter* checkin_url_ = nullptr;
    Flag* show_ads_ = nullptr;
};

// The CR LF at the end of each line is needed: GetValue does not find a value without one.
const std::string kInformation =
    "server_ver=3.1.0\r\n"
    "browser_download_url=http://www.example.com/download\r\n"
    "ads_corner_url=http://www.example.com/corner.html\r\n"
    "checkin_url=http://www.example.com/checkin\r\n"
    "showads=1\r\n";

// Compared byte for byte, so header order and spacing count. HOST carries no port, although the
// address in use has one.
const std::string kExpectedRequest =
    "GET /updin HTTP/1.1\r\n"
    "HOST:127.0.0.1\r\n"
    "Accept:*/*\r\n"
    "User-Agent:Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)\r\n"
    "Connection:Keep-Alive\r\n"
    "Range: bytes=0-\r\n"
    "\r\n";

// The header and the two parts of the body are separate pieces. The cut at 50 bytes falls inside a
// cipher block (3 * 16 + 2), so the client has to join what it receives before decryption can
// work.
TEST_F(UpdateDownload, ContentLengthBodyInSegments) {
    std::string body = EncryptedInformation(kInformation);
    OneShotHttpServer server({"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                  "\r\nContent-Type: application/octet-stream\r\n\r\n",
                              body.substr(0, 50), body.substr(50)});
    PointAt(server.Port());
    ASSERT_EQ(download_(), 1);
    EXPECT_EQ(server.Request(), kExpectedRequest);
    EXPECT_EQ(Get(version_), "3.1.0");
    EXPECT_EQ(Get(download_url_), "http://www.example.com/download");
    EXPECT_EQ(Get(corner_url_), "http://www.example.com/corner.html");
    EXPECT_EQ(Get(checkin_url_), "http://www.example.com/checkin");
    EXPECT_EQ(show_ads_(), 1);
    // A value as long as the buffer is not copied.
    EXPECT_EQ(Get(version_, 5), "<none>");
    // "3.1.0" has five characters, so six bytes are the smallest buffer that is accepted.
    EXPECT_EQ(Get(version_, 6), "3.1.0");
    // This address is exactly 30 characters long, so a buffer of 30 is refused as well.
    EXPECT_EQ(Get(checkin_url_, 30), "<none>");
}

// Covers a chunked answer, and a text in which one key appears twice.
TEST_F(UpdateDownload, ChunkedBody) {
    std::string information = kInformation + "showads=0\r\n";
    information.replace(information.find("3.1.0"), 5, "4.0.2");
    // find hits the first showads, so the text holds showads=7 ahead of the appended showads=0.
    // The 7 expected below shows that the first occurrence wins.
    information.replace(information.find("showads=1"), 9, "showads=7");
    std::string body = EncryptedInformation(information);
    std::vector<std::string> pieces = {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"};
    // 37 is not a multiple of 16, so cipher blocks run across chunk borders. The last chunk may be
    // shorter, which is why its real size is announced.
    for (size_t at = 0; at < body.size(); at += 37) {
        std::string chunk = body.substr(at, 37);
        pieces.push_back(Hex(chunk.size()) + "\r\n" + chunk + "\r\n");
    }
    // A chunk of size zero ends the body.
    pieces.push_back("0\r\n\r\n");
    OneShotHttpServer server(pieces);
    PointAt(server.Port());
    ASSERT_EQ(download_(), 1);
    EXPECT_EQ(Get(version_), "4.0.2");
    EXPECT_EQ(Get(corner_url_), "http://www.example.com/corner.html");
    EXPECT_EQ(show_ads_(), 7);
}

TEST_F(UpdateDownload, AFailedDownloadKeepsTheLastInformation) {
    {
        std::string body = EncryptedInformation(kInformation);
        OneShotHttpServer server({"HTTP/1.1 200 OK\r\nContent-Length: " +
                                  std::to_string(body.size()) + "\r\n\r\n" + body});
        PointAt(server.Port());
        ASSERT_EQ(download_(), 1);
    }
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
    };
    // The answers fail for different reasons: no data at all, neither a length nor chunks, 3 of 64
    // announced bytes, and a single chunk of hexadecimal 2000, which is 8192 bytes.
    const Case cases[] = {
        {"closed without an answer", {}},
        {"no body framing", {"HTTP/1.1 200 OK\r\nServer: x\r\n\r\nabc"}},
        {"body cut short", {"HTTP/1.1 200 OK\r\nContent-Length: 64\r\n\r\nabc"}},
        {"chunk reaching the capacity",
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2000\r\n", std::string(8192, 'x'),
          "\r\n0\r\n\r\n"}},
    };
    // Each case has its own server, so the address is set again before the download.
    for (const auto& c : cases) {
        OneShotHttpServer server(c.pieces);
        PointAt(server.Port());
        EXPECT_EQ(download_(), 0) << c.name;
        EXPECT_EQ(Get(version_), "3.1.0") << c.name;
    }
    // An address that is not http fails too, even though it is well formed.
    setenv(kUpdateAddressVariable, "ftp://127.0.0.1/updin", 1);
    EXPECT_EQ(download_(), 0);
    // Nothing listens on a port just released.
    uint16_t closed_port;
    {
        Socket probe = Socket::Tcp();
        // Port 0 lets the system choose a free port. Its number must be read before the scope ends
        // and the socket is closed.
        probe.Bind(MakeIpv4(127, 0, 0, 1), 0);
        closed_port = probe.LocalPort();
    }
    PointAt(closed_port);
    EXPECT_EQ(download_(), 0);
    EXPECT_EQ(Get(version_), "3.1.0");
}

// The server has nothing to send and is told to hold the connection open, so the client has to
// stop by its own time limits and not because the peer closed. No bytes may be reported as
// received.
TEST(HttpClient, GivesUpWhenTheServerNeverAnswers) {
    OneShotHttpServer silent({}, /*hold_open=*/true);
    HttpClient client({std::chrono::milliseconds(2000), std::chrono::milliseconds(200)});
    char buffer[64];
    size_t received = 0;
    std::string url = "http://127.0.0.1:" + std::to_string(silent.Port()) + "/updin";
    EXPECT_FALSE(client.Get(url, buffer, sizeof buffer, &received));
    EXPECT_EQ(received, 0u);
}

// Uses a host name in place of a numeric address and checks that the escaped %20 goes out
// unchanged.
TEST(HttpClient, ResolvesHostNames) {
    std::string body(100, 'z');
    OneShotHttpServer server({"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + body});
    HttpClient client;
    char buffer[128];
    size_t received = 0;
    std::string url = "http://localhost:" + std::to_string(server.Port()) + "/x%20y";
    ASSERT_TRUE(client.Get(url, buffer, sizeof buffer, &received));
    EXPECT_EQ(std::string(buffer, received), body);
    // The 35 characters are the request line with its CR LF (21) and "HOST:localhost" (14); what
    // follows the host name is not compared here.
    EXPECT_EQ(server.Request().substr(0, 35), "GET /x%20y HTTP/1.1\r\nHOST:localhost");
}

}  // namespace
}  // namespace quivan::webagent
