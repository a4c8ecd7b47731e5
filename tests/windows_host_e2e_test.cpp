// The Windows host under Wine, from a Linux phone on loopback: QuivanHost.exe of the Windows
// build (QUIVAN_WINDOWS_BIN_DIR, set by `make test-windows`) runs through Wine's 64-bit loader
// from a private copy of its folder. Without a Windows build the tests are skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "testing/host_process.h"
#include "tools/phone/input_command.h"
#include "tools/phone/phone_client.h"

extern char** environ;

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
        if (bin.empty() || !fs::exists(bin / "QuivanHost.exe") || !fs::exists(WineLoader())) {
            GTEST_SKIP() << "no Windows build (QUIVAN_WINDOWS_BIN_DIR) or no Wine";
        }
        directory_ = fs::temp_directory_path() / ("quivan-wine-host-" + std::to_string(getpid()));
        fs::remove_all(directory_);
        fs::create_directories(directory_);
        fs::copy(bin, directory_ / "bin", fs::copy_options::recursive);
        log_ = directory_ / "host.log";
        port_base_ = testing::FindFreePortBase();
        ASSERT_NE(port_base_, 0);
        ASSERT_TRUE(Start()) << Log();
    }

    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(directory_, ignored);
    }

    bool Start() {
        const std::string loader = WineLoader().string();
        const std::string program = (directory_ / "bin" / "QuivanHost.exe").string();
        const std::string port = std::to_string(port_base_);
        std::vector<char*> argv = {
            const_cast<char*>(loader.c_str()), const_cast<char*>(program.c_str()),
            const_cast<char*>("--headless"),   const_cast<char*>("--port-base"),
            const_cast<char*>(port.c_str()),   nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int result =
            posix_spawn(&pid_, loader.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (result != 0) {
            pid_ = -1;
            return false;
        }
        return WaitForLog("QuivanHost listening on UDP", 60s);
    }

    // Ctrl+C as Wine hands SIGINT to the console program; its exit code, -1 when it did not
    // end in time.
    int Stop() {
        kill(pid_, SIGINT);
        for (auto until = std::chrono::steady_clock::now() + 20s;
             std::chrono::steady_clock::now() < until;) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(50ms);
        }
        return -1;
    }

    std::string Log() const {
        std::ifstream file(log_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    bool WaitForLog(const std::string& text, std::chrono::milliseconds timeout = 10s) const {
        for (auto until = std::chrono::steady_clock::now() + timeout;
             std::chrono::steady_clock::now() < until;) {
            if (Log().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    std::unique_ptr<phone::PhoneClient> Phone() {
        auto client = std::make_unique<phone::PhoneClient>(
            phone::PhoneOptions{kPhone, MakeIpv4(127, 0, 0, 1), port_base_});
        std::string error;
        EXPECT_TRUE(client->Open(&error)) << error;
        return client;
    }

    fs::path directory_;
    fs::path log_;
    uint16_t port_base_ = 0;
    pid_t pid_ = -1;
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
