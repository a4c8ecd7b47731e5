// The logind requests against a stand-in login manager on a private D-Bus daemon: the real
// system bus is never used, so nothing here can restart the machine.
#include "platform/linux/logind_power.h"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace quivan {
namespace {

namespace fs = std::filesystem;

// A dbus-daemon of the test's own on a socket in a temporary directory.
class PrivateBus {
public:
    // A constructor cannot return failure, so an early return leaves the address empty. Tests must
    // check for that before they use the bus: an empty address would make LogindPower talk to the
    // real system bus.
    PrivateBus() {
        const std::string listen = "--address=unix:path=" + (directory_ / "bus").string();
        testing::ChildProcess::Options options;
        options.output = directory_ / "daemon.out";
        if (!daemon_.Start({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                            "--print-address=1", listen},
                           options)) {
            return;
        }
        // The daemon prints its address once it listens.
        if (!daemon_.WaitForOutput("\n", std::chrono::seconds(5)))
            return;
        const std::string text = daemon_.Output();
        // Only the first line is the address; its newline must not become part of it.
        address_ = text.substr(0, text.find('\n'));
    }
    ~PrivateBus() { daemon_.End(); }
    const std::string& address() const { return address_; }

private:
    // Declared before the daemon so that it is destroyed after it: the daemon's socket and output
    // file live in this folder.
    testing::TempFolder directory_{"quivan-bus"};
    testing::ChildProcess daemon_;
    std::string address_;
};

// Serves the login manager's power methods on the private bus and records each call.
class StandInLoginManager {
public:
    // Any step that fails returns with ready_ still false and no thread started. The destructor
    // copes with that state, so the object can be dropped at any point.
    explicit StandInLoginManager(const std::string& address) {
        if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, address.c_str()) < 0 ||
            sd_bus_set_bus_client(bus_, 1) < 0 || sd_bus_start(bus_) < 0) {
            return;
        }
        // Static because sd-bus keeps a pointer to the table instead of copying it. Each method
        // takes one boolean and returns nothing, matching the "b" signature that LogindPower
        // sends.
        static const sd_bus_vtable kVtable[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("Reboot", "b", "", &StandInLoginManager::OnCall, 0),
            SD_BUS_METHOD("PowerOff", "b", "", &StandInLoginManager::OnCall, 0),
            SD_BUS_METHOD("Halt", "b", "", &StandInLoginManager::OnCall, 0),
            SD_BUS_VTABLE_END,
        };
        // The object is registered before the name is requested, so whoever finds the name owned
        // also finds the methods. "this" comes back to OnCall as its user data.
        if (sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/login1",
                                     "org.freedesktop.login1.Manager", kVtable, this) < 0 ||
            sd_bus_request_name(bus_, "org.freedesktop.login1", 0) < 0) {
            return;
        }
        ready_ = true;
        // From here until the join the connection belongs to this thread alone, since an sd-bus
        // connection must not be used from two threads at once.
        thread_ = std::thread([this] {
            while (!stop_.load()) {
                // A positive result means there may be more to handle, so the loop goes round at
                // once. Zero means idle, and the wait is capped at 50000 microseconds so that a
                // stop is noticed within about 50 ms.
                int result = sd_bus_process(bus_, nullptr);
                if (result < 0)
                    break;
                if (result == 0)
                    sd_bus_wait(bus_, 50000);
            }
        });
    }
    ~StandInLoginManager() {
        // The order matters: raise the flag, wait for the thread to leave its loop, and only then
        // close the connection it was using.
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        sd_bus_flush_close_unref(bus_);
    }
    bool ready() const { return ready_; }
    // Returns a copy taken under the lock, as the bus thread may still be adding calls.
    std::vector<std::string> Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::atomic<bool> refuse{false};

private:
    static int OnCall(sd_bus_message* message, void* user_data, sd_bus_error* error) {
        auto* self = static_cast<StandInLoginManager*>(user_data);
        // sd-bus stores a "b" value in an int, so a bool here would be overwritten past its end.
        int interactive = -1;
        int result = sd_bus_message_read(message, "b", &interactive);
        if (result < 0)
            return result;
        {
            // Recorded before any reply goes out, and for refused calls too, so once Request has
            // returned its call is sure to be in the list.
            std::lock_guard lock(self->mutex_);
            self->calls_.push_back(std::string(sd_bus_message_get_member(message)) +
                                   (interactive ? " interactive" : " quiet"));
        }
        if (self->refuse.load()) {
            // Setting the error returns a negative errno, which makes sd-bus answer the caller
            // with this error instead of a normal reply.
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
    // Requests wait for their replies, so the calls arrive in the order made. "quiet" shows that
    // the interactive flag was false.
    EXPECT_EQ(manager.Calls(),
              (std::vector<std::string>{"Reboot quiet", "PowerOff quiet", "Halt quiet"}));
}

TEST(LogindPowerTest, ARefusalOrNoLoginManagerIsReportedAsFailure) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty());
    LogindPower power(bus.address());
    // The bus is reachable here but has no login manager yet. The same object works with the
    // manager started below because each request connects afresh.
    EXPECT_FALSE(power.Request(PowerAction::kRestart));  // nobody owns the name
    StandInLoginManager manager(bus.address());
    ASSERT_TRUE(manager.ready());
    manager.refuse = true;
    EXPECT_FALSE(power.Request(PowerAction::kPowerOff));
    // Just one call is listed: the first request found no manager to reach, while the refused one
    // did arrive.
    EXPECT_EQ(manager.Calls(), std::vector<std::string>{"PowerOff quiet"});
    // Here the connection itself fails, before any method could be called.
    EXPECT_FALSE(LogindPower("unix:path=/nonexistent/quivan-bus").Request(PowerAction::kRestart));
}

}  // namespace
}  // namespace quivan
