// The logind requests against a stand-in login manager on a private D-Bus daemon: the real
// system bus is never used, so nothing here can restart the machine.
#include "platform/linux/logind_power.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace quivan {
namespace {

namespace fs = std::filesystem;

// A dbus-daemon of the test's own on a socket in a temporary directory.
class PrivateBus {
public:
    PrivateBus() {
        std::string pattern = (fs::temp_directory_path() / "quivan-bus-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        directory_ = pattern;
        int out[2];
        if (pipe(out) != 0)
            return;
        std::string listen = "--address=unix:path=" + (directory_ / "bus").string();
        std::vector<std::string> words = {"/usr/bin/dbus-daemon", "--session",         "--nofork",
                                          "--nopidfile",          "--print-address=1", listen};
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        // The daemon prints its address once it listens.
        char buffer[512];
        size_t used = 0;
        while (pid_ > 0 && used < sizeof buffer - 1) {
            pollfd ready{out[0], POLLIN, 0};
            if (poll(&ready, 1, 5000) <= 0)
                break;
            ssize_t n = read(out[0], buffer + used, sizeof buffer - 1 - used);
            if (n <= 0)
                break;
            used += static_cast<size_t>(n);
            if (std::string(buffer, used).find('\n') != std::string::npos)
                break;
        }
        close(out[0]);
        std::string text(buffer, used);
        if (auto end = text.find('\n'); end != std::string::npos)
            address_ = text.substr(0, end);
    }
    ~PrivateBus() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(directory_, ignored);
    }
    const std::string& address() const { return address_; }

private:
    fs::path directory_;
    pid_t pid_ = -1;
    std::string address_;
};

// Serves the login manager's power methods on the private bus and records each call.
class StandInLoginManager {
public:
    explicit StandInLoginManager(const std::string& address) {
        if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, address.c_str()) < 0 ||
            sd_bus_set_bus_client(bus_, 1) < 0 || sd_bus_start(bus_) < 0) {
            return;
        }
        static const sd_bus_vtable kVtable[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("Reboot", "b", "", &StandInLoginManager::OnCall, 0),
            SD_BUS_METHOD("PowerOff", "b", "", &StandInLoginManager::OnCall, 0),
            SD_BUS_METHOD("Halt", "b", "", &StandInLoginManager::OnCall, 0),
            SD_BUS_VTABLE_END,
        };
        if (sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/login1",
                                     "org.freedesktop.login1.Manager", kVtable, this) < 0 ||
            sd_bus_request_name(bus_, "org.freedesktop.login1", 0) < 0) {
            return;
        }
        ready_ = true;
        thread_ = std::thread([this] {
            while (!stop_.load()) {
                int result = sd_bus_process(bus_, nullptr);
                if (result < 0)
                    break;
                if (result == 0)
                    sd_bus_wait(bus_, 50000);
            }
        });
    }
    ~StandInLoginManager() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        sd_bus_flush_close_unref(bus_);
    }
    bool ready() const { return ready_; }
    std::vector<std::string> Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::atomic<bool> refuse{false};

private:
    static int OnCall(sd_bus_message* message, void* user_data, sd_bus_error* error) {
        auto* self = static_cast<StandInLoginManager*>(user_data);
        int interactive = -1;
        int result = sd_bus_message_read(message, "b", &interactive);
        if (result < 0)
            return result;
        {
            std::lock_guard lock(self->mutex_);
            self->calls_.push_back(std::string(sd_bus_message_get_member(message)) +
                                   (interactive ? " interactive" : " quiet"));
        }
        if (self->refuse.load()) {
            return sd_bus_error_set(error, "org.freedesktop.DBus.Error.AccessDenied", "no");
        }
        return sd_bus_reply_method_return(message, "");
    }

    sd_bus* bus_ = nullptr;
    bool ready_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> calls_;
};

TEST(LogindPowerTest, EachActionCallsItsMethodWithoutAskingTheUser) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty());
    StandInLoginManager manager(bus.address());
    ASSERT_TRUE(manager.ready());
    LogindPower power(bus.address());
    EXPECT_TRUE(power.Request(PowerAction::kRestart));
    EXPECT_TRUE(power.Request(PowerAction::kPowerOff));
    EXPECT_TRUE(power.Request(PowerAction::kShutDown));
    EXPECT_EQ(manager.Calls(),
              (std::vector<std::string>{"Reboot quiet", "PowerOff quiet", "Halt quiet"}));
}

TEST(LogindPowerTest, ARefusalOrNoLoginManagerIsReportedAsFailure) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty());
    LogindPower power(bus.address());
    EXPECT_FALSE(power.Request(PowerAction::kRestart));  // nobody owns the name
    StandInLoginManager manager(bus.address());
    ASSERT_TRUE(manager.ready());
    manager.refuse = true;
    EXPECT_FALSE(power.Request(PowerAction::kPowerOff));
    EXPECT_EQ(manager.Calls(), std::vector<std::string>{"PowerOff quiet"});
    EXPECT_FALSE(LogindPower("unix:path=/nonexistent/quivan-bus").Request(PowerAction::kRestart));
}

}  // namespace
}  // namespace quivan
