// Input and system commands end to end: the real host on a private Xvfb display, driven by a
// phone through the client library and through quivan-phone; a focused window of the test
// records the keys that arrive. Power actions are off (--no-power) in every test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/linux/program_launcher.h"
#include "testing/commands.h"
#include "testing/host_process.h"
#include "testing/temp_folder.h"
#include "testing/x11_test_session.h"
#include "testing/x11_test_window.h"
#include "tools/phone/input_command.h"
#include "tools/phone/phone_client.h"

namespace quivan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr Ipv4 kPhoneAddress = MakeIpv4(127, 0, 0, 2);
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

class InputEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        session_ = new X11TestSession;
        ASSERT_TRUE(session_->Start(kScreenWidth, kScreenHeight)) << "Xvfb did not start";
    }
    static void TearDownTestSuite() {
        delete session_;
        session_ = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(session_, nullptr);
        // The host finds programs only here: a stand-in file manager, and no calculator.
        const fs::path file_manager =
            programs / ProgramsForRole(ProgramRole::kFileManager).front().name;
        // The script writes to a .tmp name and then renames it, so once launched.txt exists its
        // content is complete. It calls /bin/mv by its full path because the host's PATH holds
        // nothing but this folder. The temporary stream closes at the end of the statement, before
        // the script can be run.
        std::ofstream(file_manager)
            << "#!/bin/sh\necho \"$@\" > '" << launched().string() << ".tmp'\n/bin/mv '"
            << launched().string() << ".tmp' '" << launched().string() << "'\n";
        // A file made by ofstream has no execute permission, so the host could not start it
        // without this.
        fs::permissions(file_manager, fs::perms::owner_all);

        window = std::make_unique<X11TestWindow>(session_->display_name());
        ASSERT_TRUE(window->ok());
        ASSERT_TRUE(window->Focus());
        // The environment has to be set before Start, since a running process does not pick up
        // later changes.
        host.SetEnvironment("DISPLAY", session_->display_name());
        host.SetEnvironment("PATH", programs.string());
        ASSERT_TRUE(host.Start({"--no-power"})) << host.Log();
        phone = std::make_unique<phone::PhoneClient>(
            phone::PhoneOptions{kPhoneAddress, MakeIpv4(127, 0, 0, 1), host.PortBase()});
        std::string error;
        ASSERT_TRUE(phone->Open(&error)) << error;
    }
    // Every test also checks that the host ends with exit code 0 when stopped.
    void TearDown() override { EXPECT_EQ(host.Stop(), 0) << host.Log(); }

    fs::path launched() const { return programs / "launched.txt"; }

    // Sends the packet, then a ping, and waits for its answer: by then the host handled it.
    void SendAndSettle(const std::vector<uint8_t>& packet) {
        ASSERT_TRUE(phone->Send(packet));
        auto answer = phone->Ask(phone::MakePing(), 2s);
        ASSERT_TRUE(answer.has_value());
        ASSERT_EQ(answer->bytes, std::vector<uint8_t>{0x01});
    }
    void Admit() {
        const uint8_t id[8] = {3, 1, 4, 1, 5, 9, 2, 6};
        auto answer = phone->Ask(
            phone::MakeAdmissionRequest(id, "Pixel", "2.0", "Android 14", std::nullopt), 2s);
        ASSERT_TRUE(answer.has_value());
        ASSERT_EQ(answer->bytes, std::vector<uint8_t>{6});
    }

    // Runs quivan-phone against the host; its exit code, and its output in `output`.
    int RunPhone(const std::string& words, std::string* output = nullptr) {
        // The words go to a shell unescaped, so callers quote for themselves: "type 'Hi!'" passes
        // Hi! as one argument.
        const std::string command = std::string(QUIVAN_BIN_DIR) +
                                    "/quivan-phone --host 127.0.0.1 --bind 127.0.0.3 --port " +
                                    std::to_string(host.PortBase()) + " " + words;
        testing::CommandResult result = testing::RunCommand(command);
        if (output)
            *output = result.output;
        return result.exit_code;
    }

    static X11TestSession* session_;
    testing::TempFolder folder{"quivan-programs"};
    // Initialized from `folder`, so it must stay declared after it.
    const fs::path programs = folder.Path();
    std::unique_ptr<X11TestWindow> window;
    testing::HostProcess host;
    std::unique_ptr<phone::PhoneClient> phone;
};

X11TestSession* InputEndToEnd::session_ = nullptr;

TEST_F(InputEndToEnd, AnAdmittedPhonesKeyboardReportReachesTheFocusedWindow) {
    const auto press_a = phone::MakeKeyboardReport(0, 0x04);
    const auto release = phone::MakeKeyboardReport(0, 0);
    SendAndSettle(press_a);  // not admitted yet: dropped
    SendAndSettle(release);
    // Both pings were answered by now, so the wait only leaves time for a stray key event to come
    // through the X server.
    EXPECT_FALSE(window->NextKey(200ms).has_value());

    Admit();
    SendAndSettle(press_a);
    SendAndSettle(release);
    EXPECT_THAT(window->NextKeys(2, 3s), ElementsAre("press a", "release a"));
}

TEST_F(InputEndToEnd, CommandLineTypesKeysAndDrivesTheGamepadArrowsAndThePointer) {
    std::string output;
    ASSERT_EQ(RunPhone("type 'Hi!'", &output), 0) << output << host.Log();
    // "Hi!" makes ten events: four for H (Shift and h, down and up), two for i and four for the
    // exclamation mark (Shift and 1). The first eight are compared here.
    EXPECT_THAT(window->NextKeys(8, 3s),
                ElementsAre("press Shift_L", "press h", "release Shift_L", "release h", "press i",
                            "release i", "press Shift_L", "press 1"));
    // Takes the last two events, the releases of the exclamation mark; left in the queue, they
    // would come first in the next comparison.
    window->NextKeys(2, 3s);
    ASSERT_EQ(RunPhone("key enter ctrl", &output), 0) << output;
    EXPECT_THAT(window->NextKeys(4, 3s), ElementsAre("press Control_L", "press Return",
                                                     "release Control_L", "release Return"));
    // The first number swings fully left and then back to 0, giving one press and one release of
    // Left. The 128 stays the same in both runs and must bring no up or down arrow.
    ASSERT_EQ(RunPhone("gamepad -32768 128 0", &output), 0) << output;
    ASSERT_EQ(RunPhone("gamepad 0 128 0", &output), 0) << output;
    ASSERT_EQ(RunPhone("media mute", &output), 0) << output;
    EXPECT_THAT(
        window->NextKeys(4, 3s),
        ElementsAre("press Left", "release Left", "press XF86AudioMute", "release XF86AudioMute"));

    // On the 1024 x 768 screen this is 512, 192, with two pixels allowed for rounding.
    ASSERT_EQ(RunPhone("pointer 0.5 0.25", &output), 0) << output;
    auto [x, y] = window->PointerPosition();
    EXPECT_NEAR(x, kScreenWidth / 2, 2);
    EXPECT_NEAR(y, kScreenHeight / 4, 2);
    // From about 512, 192 the pointer goes to about 812, 92, well inside the screen, so no edge
    // cuts the move short and the difference can be compared exactly.
    ASSERT_EQ(RunPhone("mouse move 300 -100", &output), 0) << output;
    auto [moved_x, moved_y] = window->PointerPosition();
    EXPECT_EQ(moved_x - x, 300);
    EXPECT_EQ(moved_y - y, -100);
}

TEST_F(InputEndToEnd, WrongWordsSendNothingAndWithoutAdmissionNothingHappens) {
    std::string output;
    EXPECT_EQ(RunPhone("key nosuchkey", &output), 2) << output;
    EXPECT_EQ(RunPhone("mouse sideways", &output), 2) << output;
    // Exit code 0 means only that the report went out; the window shows whether the host acted on
    // it.
    EXPECT_EQ(RunPhone("key a --no-connect", &output), 0) << output;  // sent, but dropped
    EXPECT_FALSE(window->NextKey(200ms).has_value());
    // A report naming no key the host knows presses nothing and breaks nothing.
    EXPECT_EQ(RunPhone("key 0xF0", &output), 0) << output;
    // As b's press must be the first event read, this also shows that 0xF0 left nothing in the
    // queue.
    EXPECT_EQ(RunPhone("key b", &output), 0) << output;
    EXPECT_THAT(window->NextKeys(2, 3s), ElementsAre("press b", "release b"));
}

TEST_F(InputEndToEnd, SystemCommandsOpenTheProgramOnPathAndOnlyLogPowerActions) {
    std::string output;
    ASSERT_EQ(RunPhone("system 1", &output), 0) << output;
    // Waits up to 3 seconds (300 x 10 ms). On a timeout the missing file reads as an empty string,
    // and the comparison below fails with the host's log.
    for (int i = 0; i < 300 && !fs::exists(launched()); ++i)
        std::this_thread::sleep_for(10ms);
    std::stringstream arguments;
    arguments << std::ifstream(launched()).rdbuf();
    EXPECT_EQ(arguments.str(), "/\n") << host.Log();

    ASSERT_EQ(RunPhone("system 7", &output), 0) << output;
    EXPECT_TRUE(host.WaitForLog("no calculator could be opened")) << host.Log();
    // Power commands go unasked only with --yes.
    for (const char* number : {"4", "5", "6"}) {
        // The client's exit code cannot show what the host did with the command, so the log lines
        // below are the real check.
        ASSERT_EQ(RunPhone(std::string("system ") + number + " --yes", &output), 0) << output;
    }
    EXPECT_TRUE(host.WaitForLog("restart asked for; not carried out")) << host.Log();
    EXPECT_TRUE(host.WaitForLog("power off asked for; not carried out")) << host.Log();
    EXPECT_TRUE(host.WaitForLog("shut down asked for; not carried out")) << host.Log();
    EXPECT_EQ(RunPhone("system 0", &output), 0) << output;
    EXPECT_EQ(RunPhone("ping", &output), 0) << output;  // still serving
    EXPECT_TRUE(host.IsRunning());
}

}  // namespace
}  // namespace quivan
