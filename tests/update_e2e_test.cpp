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

}  // namespace
}  // namespace quivan
