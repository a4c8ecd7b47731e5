// The phone app's self-update end to end: the real host with a package beside it.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "testing/host_process.h"
#include "tools/phone/phone_client.h"
#include "tools/phone/update_client_command.h"

namespace quivan {
namespace {

using namespace std::chrono_literals;

class UpdateEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        auto android = host.Directory() / "bin" / "Android";
        std::filesystem::create_directories(android);
        std::ofstream(android / "verinfo") << "2.0.1";
        package.resize(100000);
        for (size_t i = 0; i < package.size(); ++i)
            package[i] = static_cast<char>(i * 13 + 5);
        std::ofstream(android / "QuivanPortable.apk", std::ios::binary) << package;
        ASSERT_TRUE(host.Start()) << host.Log();
        phone = std::make_unique<phone::PhoneClient>(
            phone::PhoneOptions{MakeIpv4(127, 0, 0, 2), MakeIpv4(127, 0, 0, 1), host.PortBase()});
        std::string error;
        ASSERT_TRUE(phone->Open(&error)) << error;
    }
    void TearDown() override { EXPECT_EQ(host.Stop(), 0) << host.Log(); }

    std::optional<phone::Datagram> SayVersion(const std::string& os, const std::string& version) {
        phone->Ask(phone::MakeTextCommand(7, os), 2s);
        phone->Send(phone::MakeTextCommand(9, version));
        return phone->Receive(500ms);
    }

    testing::HostProcess host;
    std::unique_ptr<phone::PhoneClient> phone;
    std::string package;
};

TEST_F(UpdateEndToEnd, OlderAndroidPhoneHearsOfTheNewerPackage) {
    auto answer = SayVersion("Android 14", "1.9");
    ASSERT_TRUE(answer.has_value());
    std::vector<uint8_t> expected(16, 0);
    expected[0] = 0x02;
    std::memcpy(expected.data() + 1, "2.0.1", 5);
    EXPECT_EQ(answer->bytes, expected);

    EXPECT_FALSE(SayVersion("Android 14", "2.0.1").has_value());  // as new
    EXPECT_FALSE(SayVersion("iOS 17", "1.0").has_value());        // not an Android phone
}

TEST_F(UpdateEndToEnd, PackageArrivesWholeTwiceInARow) {
    auto out = host.Directory() / "downloaded.apk";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(phone::RunUpdateClientCommand(*phone, {out.string()}, 2s), 0) << host.Log();
        std::ifstream file(out, std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        EXPECT_EQ(bytes.str(), package);
        std::filesystem::remove(out);
    }
}

// Folders where the package and its version file should be count as missing: the phone is
// offered no package and hears of no update.
TEST_F(UpdateEndToEnd, FoldersInPlaceOfTheFilesCountAsMissing) {
    const auto android = host.Directory() / "bin" / "Android";
    std::filesystem::remove(android / "QuivanPortable.apk");
    std::filesystem::create_directory(android / "QuivanPortable.apk");
    const auto out = host.Directory() / "downloaded.apk";
    EXPECT_NE(phone::RunUpdateClientCommand(*phone, {out.string()}, 2s), 0);
    EXPECT_FALSE(std::filesystem::exists(out)) << "a package size was announced";
    EXPECT_TRUE(host.WaitForLog("Android/QuivanPortable.apk is missing")) << host.Log();

    std::filesystem::remove(android / "verinfo");
    std::filesystem::create_directory(android / "verinfo");
    EXPECT_FALSE(SayVersion("Android 14", "1.9").has_value());
    EXPECT_TRUE(host.WaitForLog("Android/verinfo is missing!")) << host.Log();
}

// The download spelled in the bytes a phone sends and reads, without the phone's own code:
// the server's announcement, the request text, and the size in front of the package.
TEST_F(UpdateEndToEnd, DownloadInLiteralBytes) {
    std::vector<uint8_t> os_text(1024, 0);
    os_text[0] = 7;  // the client OS text
    std::memcpy(os_text.data() + 1, "Android 14", 10);
    os_text[1023] = 1;  // link kind, in the last byte
    auto stored = phone->Ask(os_text, 2s);
    ASSERT_TRUE(stored.has_value()) << host.Log();
    EXPECT_EQ(stored->bytes, std::vector<uint8_t>{0x7F});  // text stored

    auto announced = phone->Ask({10,  // start the update server
                                 1},  // link kind
                                2s);
    ASSERT_TRUE(announced.has_value()) << host.Log();
    EXPECT_EQ(announced->bytes, std::vector<uint8_t>{0x03});  // the server listens
    Socket connection = Socket::Tcp();
    ASSERT_EQ(connection.Connect(MakeIpv4(127, 0, 0, 1), host.PortBase(), 2s), 0);
    connection.SetReceiveTimeout(5s);
    ASSERT_EQ(connection.Send("UpdateClient", 12), 12);
    std::vector<uint8_t> received;
    uint8_t buffer[65536];
    for (int n; (n = connection.Receive(buffer, sizeof buffer)) > 0;)
        received.insert(received.end(), buffer, buffer + n);
    ASSERT_EQ(received.size(), 8 + package.size());
    // 100000 bytes, 64-bit little-endian.
    EXPECT_EQ(std::vector<uint8_t>(received.begin(), received.begin() + 8),
              (std::vector<uint8_t>{0xA0, 0x86, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(std::equal(package.begin(), package.end(), received.begin() + 8,
                           [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }));
}

}  // namespace
}  // namespace quivan
