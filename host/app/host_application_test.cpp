// The host assembled in-process over fake ports, talking over real loopback sockets.
#include "host/app/host_application.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_address_watch.h"
#include "platform/fake/fake_clipboard.h"
#include "platform/fake/fake_hid.h"
#include "platform/fake/fake_input.h"
#include "platform/fake/fake_message_box.h"
#include "platform/fake/fake_os_version.h"
#include "platform/fake/fake_question.h"
#include "platform/fake/fake_screen.h"
#include "platform/fake/fake_system.h"
#include "platform/fake/fake_system_actions.h"
#include "testing/host_process.h"
#include "testing/temp_folder.h"
#include "tools/phone/phone_client.h"

namespace quivan {
namespace {

using namespace std::chrono_literals;

// Runs a real host and a phone client against each other, with fakes for the operating system, so
// effects are read from the fakes. The video ports and component checks keep their null defaults:
// no video feature is built, and the gamepad device is tried once.
class HostInProcess : public ::testing::Test {
protected:
    void SetUp() override {
        // Start loads its language file from the program directory and fails without one. The
        // temporary folder also keeps any saved profile out of the test.
        std::filesystem::copy(std::filesystem::path(QUIVAN_BIN_DIR) / "lang", directory / "lang");
        options.headless = true;
        options.port_base = testing::FindFreePortBase();
        options.program_directory = directory;
        system.rows = {{MakeIpv4(192, 168, 1, 20), 2, u"wlan0"}};
        app = std::make_unique<HostApplication>(
            options,
            HostPlatform{system, messages, question, address_watch, os_version, input, hid,
                         system_actions, clipboard, screen},
            [] {});
        ASSERT_TRUE(app->Start());
        // Two loopback addresses let the phone and the host use the same UDP port number on one
        // machine.
        phone = std::make_unique<phone::PhoneClient>(
            phone::PhoneOptions{MakeIpv4(127, 0, 0, 2), MakeIpv4(127, 0, 0, 1), options.port_base});
        std::string error;
        ASSERT_TRUE(phone->Open(&error)) << error;
    }
    // Also runs when an assertion in SetUp failed, which is fine for a partly started host because
    // Stop skips what was not built.
    void TearDown() override { app->Stop(); }

    // Sends a packet, then a ping, and waits for the ping's answer: by then the packet has
    // been handled.
    void SendAndSettle(const std::vector<uint8_t>& packet) {
        // Relies on packets being handled in the order sent. Pings are answered before admission
        // too, so this also shows that a packet was dropped. A failed ASSERT leaves only this
        // helper, not the calling test.
        ASSERT_TRUE(phone->Send(packet));
        auto answer = phone->Ask(phone::MakePing(), 2s);
        ASSERT_TRUE(answer.has_value());
        ASSERT_EQ(answer->bytes, std::vector<uint8_t>{0x01});
    }

    // Declared before directory, which is initialised from it.
    testing::TempFolder folder{"quivan-app"};
    const std::filesystem::path directory = folder.Path();
    HostOptions options;
    FakeSystem system;
    FakeMessageBox messages;
    FakeQuestion question;
    FakeAddressWatch address_watch;
    FakeOsVersion os_version;
    FakeInput input;
    FakeHidPort hid;
    FakeSystemActions system_actions;
    FakeClipboard clipboard;
    FakeScreen screen;
    // Declared after the fakes, so it is destroyed before the ports it refers to.
    std::unique_ptr<HostApplication> app;
    std::unique_ptr<phone::PhoneClient> phone;
};

TEST_F(HostInProcess, KeyboardReportIsCarriedOutOnlyAfterTheAdmissionAnswerSix) {
    // Keyboard report: modifiers 0, reserved, key 'a' (usage 4).
    const std::vector<uint8_t> report = {3, 0, 0, 4, 0, 0, 0, 0, 0};
    SendAndSettle(report);
    // The ping has been answered by now, so an empty list means the report was dropped, not that
    // it is late.
    EXPECT_TRUE(input.Events().empty());

    const uint8_t id[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    auto answer = phone->Ask(phone::MakeAdmissionRequest(id, "Pixel", "2.0", "Android", {}), 2s);
    ASSERT_TRUE(answer.has_value());
    ASSERT_EQ(answer->bytes, std::vector<uint8_t>{6});

    // The same bytes as before; only the admission in between explains the different outcome.
    SendAndSettle(report);
    auto events = input.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].kind, FakeInputEvent::Kind::kKey);
    EXPECT_EQ(events[0].key.scan_code, 0x1E);  // 'a' pressed
}

TEST_F(HostInProcess, SystemCommandsOfAnAdmittedPhoneReachTheSystemPort) {
    SendAndSettle({15, 4});  // not admitted yet: dropped
    EXPECT_TRUE(system_actions.power_requests.empty());
    const uint8_t id[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    auto answer = phone->Ask(phone::MakeAdmissionRequest(id, "Pixel", "2.0", "Android", {}), 2s);
    ASSERT_TRUE(answer.has_value());
    for (uint8_t number : {1, 4, 9, 7}) {
        SendAndSettle({15, number});
    }
    // Launches and power requests are recorded in separate lists, so their order relative to each
    // other is not checked.
    EXPECT_EQ(system_actions.launched,
              (std::vector<ProgramRole>{ProgramRole::kFileManager, ProgramRole::kCalculator}));
    EXPECT_EQ(system_actions.power_requests, std::vector<PowerAction>{PowerAction::kRestart});
}

TEST_F(HostInProcess, AddressChangesRefreshTheAddressList) {
    EXPECT_EQ(app->Status().Field(StatusField::kAddressList), u"-wlan0 : 192.168.1.20\n");
    system.rows.push_back({MakeIpv4(10, 0, 0, 7), 3, u"eth0"});
    address_watch.Change();
    // The refresh happens on another thread, so this polls for up to 200 times 5 ms, about one
    // second. Running out of time is reported by the comparison below.
    for (int i = 0; i < 200 && app->Status().Field(StatusField::kAddressList).find(u"eth0") ==
                                   std::u16string::npos;
         ++i) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(app->Status().Field(StatusField::kAddressList),
              u"-wlan0 : 192.168.1.20\n-eth0 : 10.0.0.7\n");
}

}  // namespace
}  // namespace quivan
