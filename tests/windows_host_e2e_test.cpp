// The Windows host under Wine, from a Linux phone on loopback: QuivanHost.exe of the Windows
// build (QUIVAN_WINDOWS_BIN_DIR, set by `make test-windows`) runs through Wine's 64-bit loader
// from a private copy of its folder. Without a Windows build the tests are skipped; without
// Wine too, except in CI, where that fails them.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/child_process.h"
#include "testing/free_port.h"
#include "testing/machine_needs.h"
#include "testing/temp_folder.h"
#include "tools/phone/input_command.h"
#include "tools/phone/phone_client.h"

namespace quivan {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr Ipv4 kPhone = MakeIpv4(127, 0, 0, 2);

fs::path WindowsBinDir() {
    const char* dir = std::getenv("QUIVAN_WINDOWS_BIN_DIR");
    return dir ? fs::path(dir) : fs::path();
}

fs::path WineLoader() {
    const char* loader = std::getenv("QUIVAN_WINE64");
    return loader ? fs::path(loader) : fs::path("/usr/lib/wine/wine64");
}

class WindowsHost : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path bin = WindowsBinDir();
        // `make test-windows` runs these with its Windows build; `make test` has none.
        if (bin.empty())
            GTEST_SKIP() << "no Windows build (QUIVAN_WINDOWS_BIN_DIR)";
        ASSERT_TRUE(fs::exists(bin / "QuivanHost.exe")) << bin;
        QUIVAN_NEEDS(fs::exists(WineLoader()), "Wine's 64-bit loader " << WineLoader());
        fs::copy(bin, directory_ / "bin", fs::copy_options::recursive);
        port_base_ = testing::FindFreePortBase();
        ASSERT_NE(port_base_, 0);
        ASSERT_TRUE(Start()) << Log();
    }

    bool Start() {
        testing::ChildProcess::Options options;
        options.output = directory_ / "host.log";
        if (!host_.Start({WineLoader().string(), (directory_ / "bin" / "QuivanHost.exe").string(),
                          "--headless", "--port-base", std::to_string(port_base_)},
                         options)) {
            return false;
        }
        return WaitForLog("QuivanHost listening on UDP", 60s);
    }

    // Ctrl+C as Wine hands SIGINT to the console program; its exit code, -1 when it did not
    // end in time.
    int Stop() { return host_.Stop(SIGINT, 20s).value_or(-1); }

    std::string Log() const { return host_.Output(); }

    bool WaitForLog(const std::string& text, std::chrono::milliseconds timeout = 10s) const {
        return host_.WaitForOutput(text, timeout);
    }

    std::unique_ptr<phone::PhoneClient> Phone() {
        auto client = std::make_unique<phone::PhoneClient>(
            phone::PhoneOptions{kPhone, MakeIpv4(127, 0, 0, 1), port_base_});
        std::string error;
        EXPECT_TRUE(client->Open(&error)) << error;
        return client;
    }

    testing::TempFolder directory_{"quivan-wine-host"};
    uint16_t port_base_ = 0;
    testing::ChildProcess host_;
};

TEST_F(WindowsHost, AnswersPingDiscoveryAndAdmissionThenStopsInOrder) {
    auto phone = Phone();
    auto pong = phone->Ask(phone::MakePing(), 5s);
    ASSERT_TRUE(pong.has_value()) << Log();
    EXPECT_EQ(pong->bytes, std::vector<uint8_t>{0x01});

    const uint8_t id[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    auto found = phone->Ask(phone::MakeDiscovery(id), 5s);
    ASSERT_TRUE(found.has_value());
    auto answer = phone::ParseDiscoveryReply(found->bytes);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->policy, 0);  // a new profile lets any phone connect
    EXPECT_FALSE(answer->host_name.empty());

    auto admitted =
        phone->Ask(phone::MakeAdmissionRequest(id, "Pixel", "1.0", "Android 14", std::nullopt), 5s);
    ASSERT_TRUE(admitted.has_value());
    EXPECT_EQ(admitted->bytes, std::vector<uint8_t>{6});

    // Input has no Windows adapter in this build: the host says so and goes on.
    ASSERT_TRUE(phone->Send(phone::MakeKeyboardReport(0, 0x04)));
    EXPECT_TRUE(WaitForLog("input injection: not available in this Windows build; ignored"))
        << Log();
    auto still = phone->Ask(phone::MakePing(), 5s);
    ASSERT_TRUE(still.has_value());

    EXPECT_EQ(Stop(), 0) << Log();
    EXPECT_NE(Log().find("stopped"), std::string::npos) << Log();
}

TEST_F(WindowsHost, OversizedDatagramIsDroppedAndTheHostGoesOn) {
    auto phone = Phone();
    std::vector<uint8_t> oversized = phone::MakePing();
    oversized.resize(1025, 0);
    ASSERT_TRUE(phone->Send(oversized));
    EXPECT_TRUE(WaitForLog("dropped a datagram of")) << Log();
    auto pong = phone->Ask(phone::MakePing(), 5s);
    ASSERT_TRUE(pong.has_value()) << Log();
    EXPECT_EQ(Stop(), 0) << Log();
}

}  // namespace
}  // namespace quivan
