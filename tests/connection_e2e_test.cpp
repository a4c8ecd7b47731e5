// The host's datagram link end to end: the real QuivanHost, phones on loopback addresses.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/utsname.h>

#include "testing/host_process.h"
#include "tools/phone/phone_client.h"

namespace quivan {
namespace {

using namespace std::chrono_literals;
using phone::PhoneClient;

constexpr Ipv4 kPhoneA = MakeIpv4(127, 0, 0, 2);
constexpr Ipv4 kPhoneB = MakeIpv4(127, 0, 0, 3);

class ConnectionEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.Start()) << host.Log(); }
    void TearDown() override { EXPECT_EQ(host.Stop(), 0) << host.Log(); }

    std::unique_ptr<PhoneClient> Phone(Ipv4 address) {
        auto client = std::make_unique<PhoneClient>(
            phone::PhoneOptions{address, MakeIpv4(127, 0, 0, 1), host.PortBase()});
        std::string error;
        EXPECT_TRUE(client->Open(&error)) << error;
        return client;
    }

    testing::HostProcess host;
};

// The window's system field leaves the kernel release out; the log names it.
TEST_F(ConnectionEndToEnd, StartLogNamesTheSystemWithItsKernelRelease) {
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    EXPECT_NE(host.Log().find(std::string(", kernel ") + names.release), std::string::npos)
        << host.Log();
}

TEST_F(ConnectionEndToEnd, PingIsAnsweredOnThePhonesOwnPort) {
    auto phone = Phone(kPhoneA);
    auto answer = phone->Ask(phone::MakePing(), 2s);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->bytes, std::vector<uint8_t>{0x01});
}

TEST_F(ConnectionEndToEnd, TwoPhonesTalkingAtOnceEachGetTheirOwnAnswers) {
    auto a = Phone(kPhoneA);
    auto b = Phone(kPhoneB);
    // Both requests of a round are in flight together. (A burst beyond the command queue's
    // eight records would lose the oldest, as it is meant to.)
    constexpr int kRounds = 20;
    for (int i = 0; i < kRounds; ++i) {
        ASSERT_TRUE(a->Send(phone::MakePing()));
        ASSERT_TRUE(b->Send(phone::MakeTextCommand(7, "Android 14")));
        auto from_a = a->Receive(2s);
        auto from_b = b->Receive(2s);
        ASSERT_TRUE(from_a && from_b) << "round " << i;
        EXPECT_EQ(from_a->bytes, std::vector<uint8_t>{0x01});
        EXPECT_EQ(from_b->bytes, std::vector<uint8_t>{0x7F});
    }
    EXPECT_FALSE(a->Receive(100ms).has_value());
    EXPECT_FALSE(b->Receive(100ms).has_value());
}

TEST_F(ConnectionEndToEnd, OversizedAndEmptyDatagramsAreDroppedAndTheHostGoesOn) {
    auto phone = Phone(kPhoneA);
    std::vector<uint8_t> oversized = phone::MakePing();
    oversized.push_back(1);  // 1025 bytes, shaped like a ping
    ASSERT_TRUE(phone->Send(oversized));
    EXPECT_FALSE(phone->Receive(300ms).has_value());
    ASSERT_TRUE(phone->Send({}));
    EXPECT_FALSE(phone->Receive(300ms).has_value());
    EXPECT_TRUE(host.IsRunning());
    auto answer = phone->Ask(phone::MakePing(), 2s);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->bytes, std::vector<uint8_t>{0x01});
    EXPECT_TRUE(host.WaitForLog("dropped a datagram of 1025 bytes"));
    EXPECT_TRUE(host.WaitForLog("dropped a datagram of 0 bytes"));
}

TEST_F(ConnectionEndToEnd, IdentificationTextsReachTheStatus) {
    auto phone = Phone(kPhoneA);
    for (auto [code, text] : {std::pair{0, "Pixel"}, {1, "Google"}, {7, "Android 14"}}) {
        auto answer = phone->Ask(phone::MakeTextCommand(static_cast<uint8_t>(code), text), 2s);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->bytes, std::vector<uint8_t>{0x7F});
    }
    EXPECT_TRUE(host.WaitForLog("client name=\"Google Pixel\"; client address=\"127.0.0.2\""))
        << host.Log();
    EXPECT_TRUE(host.WaitForLog("client OS=\"Android 14\""));
}

TEST(ConnectionEndToEndStart, PortHeldByAnotherProgramEndsTheHostWithTheMessage) {
    testing::HostProcess host;
    Socket holder = Socket::Udp();  // no address reuse: the port is taken
    ASSERT_EQ(holder.Bind(0, host.PortBase()), 0);
    EXPECT_FALSE(host.Start({}, 3s));
    EXPECT_EQ(host.WaitForExit(5s), 0);
    EXPECT_NE(host.Log().find("UDP port is being bind by another service"), std::string::npos)
        << host.Log();
}

// A language file that is gone, or a folder in its place, is missing: the host says so and
// ends by itself.
TEST(ConnectionEndToEndStart, MissingLanguageFileEndsTheHostWithTheMessage) {
    for (bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder" : "removed");
        testing::HostProcess host;
        const std::filesystem::path file = host.Directory() / "bin" / "lang" / "en_us.lg";
        std::filesystem::remove(file);
        if (folder)
            std::filesystem::create_directory(file);
        EXPECT_FALSE(host.Start());
        EXPECT_NE(host.WaitForExit(5s), -1) << "killed by a signal, or still running";
        EXPECT_NE(host.Log().find("lang/en_us.lg is missing!"), std::string::npos) << host.Log();
    }
}

}  // namespace
}  // namespace quivan
