// The windowed host's dialogs end to end: the real QuivanHost with its window on a private
// Xvfb display, clicked with xdotool. The connection confirmation: a phone on loopback asks to
// connect, the test clicks the popup's buttons where they are drawn, and the phone hears the
// answer. The settings dialog: opened from the main window's button, changed and stored.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>

#include "host/connection/security_profile.h"
#include "platform/fake/fake_message_box.h"
#include "testing/child_process.h"
#include "testing/eventually.h"
#include "testing/profile_file.h"
#include "testing/windowed_host_process.h"
#include "testing/x11_test_session.h"
#include "testing/x11_window_ping.h"
#include "tools/phone/phone_client.h"

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

namespace quivan {
namespace {

using namespace std::chrono_literals;
using phone::PhoneClient;
using testing::Eventually;
using testing::HostTree;
using testing::WindowedHostProcess;

// Runs the real windowed host on a private X screen and judges it from outside, by its windows,
// its answers to a phone, its log and its files. Display finds windows by title and sends mouse
// clicks; the fixture builds the shared steps on it. SetUp brings up the screen and the profile
// before the host that needs them, and the phone last. A test then waits for a window, waits until
// its events are handled, clicks, and checks the outcome. TearDown demands that the host exits
// with code 0.
constexpr Ipv4 kPhone = MakeIpv4(127, 0, 0, 2);
// The first test looks these same eight bytes up in the saved allow list, so the two spellings
// must agree.
const uint8_t kPhoneId[8] = {0x1A, 0, 0, 0, 0x2B, 0, 0, 0};

// Where a window lies in screen coordinates, ready for Click, with the X id by which the tests
// wait for its events.
struct Placed {
    int x = 0, y = 0, width = 0, height = 0;
    bool viewable = false;
    unsigned long window = 0;
};

// Owns one connection to the X server. Inside this namespace the name hides Xlib's own type, which
// is why the member below is written ::Display.
class Display {
public:
    // Must succeed before Shown is called, as DefaultRootWindow reads through the connection
    // pointer. The name is kept for Click, whose child process makes its own connection.
    bool Open(const std::string& name) {
        name_ = name;
        display_ = XOpenDisplay(name.c_str());
        return display_ != nullptr;
    }
    ~Display() {
        // SetUp may stop before Open, and then there is no connection to close.
        if (display_)
            XCloseDisplay(display_);
    }
    // The viewable top-level window with this title.
    std::optional<Placed> Shown(const std::string& title) {
        return Find(DefaultRootWindow(display_), title);
    }
    void Click(int x, int y) {
        testing::ChildProcess::Options options;
        options.environment = {"DISPLAY=" + name_, "PATH=/usr/bin:/bin"};
        options.search_path = true;
        testing::ChildProcess xdotool;
        ASSERT_TRUE(xdotool.Start({"xdotool", "mousemove", std::to_string(x), std::to_string(y),
                                   "sleep", "0.2", "click", "1"},
                                  options));
        // Blocks until the tool has ended, for 30 s at most, so that the caller's next step comes
        // after the click.
        xdotool.WaitForExit(30s);
    }

private:
    // Searches depth first, a window before its children, so a titled window that sits inside
    // another one is found too. The first viewable match ends the search.
    std::optional<Placed> Find(Window under, const std::string& title) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, under, &root, &parent, &children, &count))
            return std::nullopt;
        std::optional<Placed> found;
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(display_, children[i], &name) && name) {
                const bool match = title == name;
                XFree(name);
                XWindowAttributes attributes{};
                // A window can carry its title before it is mapped; IsViewable passes it over, and
                // the search goes on below it.
                if (match && XGetWindowAttributes(display_, children[i], &attributes) &&
                    attributes.map_state == IsViewable) {
                    Placed placed;
                    Window child = 0;
                    // The attributes give a position relative to the parent. Translating the
                    // window's corner 0, 0 to the root gives the screen position that Click takes.
                    XTranslateCoordinates(display_, children[i], DefaultRootWindow(display_), 0, 0,
                                          &placed.x, &placed.y, &child);
                    placed.width = attributes.width;
                    placed.height = attributes.height;
                    placed.viewable = true;
                    placed.window = children[i];
                    found = placed;
                }
            }
            if (!found)
                found = Find(children[i], title);
        }
        // The caller has to free the list, which is null for a window without children.
        if (children)
            XFree(children);
        return found;
    }

    std::string name_;
    ::Display* display_ = nullptr;
};

class WindowedHostDialogs : public ::testing::Test {
protected:
    // A failed assertion here skips the test body but not TearDown, which therefore checks that
    // the host was made at all.
    void SetUp() override {
        ASSERT_TRUE(session_.Start(1280, 800));
        ASSERT_TRUE(display_.Open(session_.display_name()));
        testing::WriteProfile(ProfilePath(), testing::kConfirmEveryPhone, "s3cret");
        host_.emplace(tree_, session_.display_name(), "host.log");
        ASSERT_TRUE(host_->Spawn({}));
        ASSERT_TRUE(host_->WaitForLog("main window: up")) << host_->Log();
        phone_ = std::make_unique<PhoneClient>(
            phone::PhoneOptions{kPhone, MakeIpv4(127, 0, 0, 1), tree_.PortBase()});
        std::string error;
        ASSERT_TRUE(phone_->Open(&error)) << error;
    }
    void TearDown() override {
        if (host_) {
            EXPECT_EQ(host_->Stop(), 0) << host_->Log();
        }
    }
    std::filesystem::path ProfilePath() const { return tree_.Directory() / "bin" / "profile"; }
    // Gives 0 both for silence and for an answer that is not exactly one byte, so 0 cannot serve
    // as an expected code.
    uint8_t NextAnswer(std::chrono::milliseconds timeout = 5s) {
        auto answer = phone_->Receive(timeout);
        return answer && answer->bytes.size() == 1 ? answer->bytes[0] : 0;
    }
    // Waits for the popup with that title and clicks its OK (yes) or Cancel (no) button in the
    // middle of the button's picture.
    void Answer(const std::string& title, bool yes) {
        std::optional<Placed> popup;
        ASSERT_TRUE(Eventually([&] { return (popup = display_.Shown(title)).has_value(); }))
            << host_->Log();
        // The click offsets below count from the popup's corner and hold for this size.
        EXPECT_EQ(popup->width, 382);
        EXPECT_EQ(popup->height, 206);
        // Top-most in the middle of the screen.
        EXPECT_NEAR(popup->x + popup->width / 2, 640, 2);
        EXPECT_NEAR(popup->y + popup->height / 2, 400, 2);
        // Shown, and the host has handled its window's map and first exposure: painted.
        ASSERT_TRUE(WaitUntilWindowEventsHandled(session_.display_name(), popup->window));
        // The popup's corner is near 449, 297, half of 382 x 206 back from the middle at 640, 400.
        // Yes then clicks at 700, 489 and no at 776, 488.
        if (yes)
            display_.Click(popup->x + 199 + 52, popup->y + 178 + 14);
        else
            display_.Click(popup->x + 275 + 52, popup->y + 178 + 13);
        ASSERT_TRUE(Eventually([&] { return !display_.Shown(title).has_value(); })) << host_->Log();
    }

    // Members are destroyed from last to first, so the X connection closes before the session
    // goes. With its server gone first, Xlib would end the test process.
    X11TestSession session_;
    Display display_;
    HostTree tree_;
    std::optional<WindowedHostProcess> host_;
    std::unique_ptr<PhoneClient> phone_;
};

TEST_F(WindowedHostDialogs, YesTwicePutsThePhoneIntoTheAllowListOnDisk) {
    phone_->Send(phone::MakeAdmissionRequest(kPhoneId, "Pixel", "2.0", "Android 14", std::nullopt));
    const uint8_t first = NextAnswer();
    // Either code is taken as the answer while the user decides. The final one follows the click:
    // 6 here, 11 in the refusal test.
    EXPECT_TRUE(first == 9 || first == 10) << int(first);
    Answer("Connection request", true);
    EXPECT_EQ(NextAnswer(), 6);
    Answer("Allow list", true);
    ASSERT_TRUE(host_->WaitForLog("confirmation: Pixel accepted")) << host_->Log();

    FakeMessageBox messages;
    SecurityProfile saved(ProfilePath(), messages);
    // The log line is not taken as proof that the file is written: the profile is loaded again
    // until the entry shows.
    ASSERT_TRUE(Eventually([&] {
        saved.LoadProfile();
        return saved.AllowList().size() == 1;
    })) << host_->Log();
    EXPECT_TRUE(saved.IsInAllowList({0x1A, 0, 0, 0, 0x2B, 0, 0, 0}));

    // The phone is admitted now: a second request hears 6 at once.
    phone_->Send(phone::MakeAdmissionRequest(kPhoneId, "Pixel", "2.0", "Android 14", std::nullopt));
    EXPECT_EQ(NextAnswer(), 6);
}

TEST_F(WindowedHostDialogs, NoRefusesThePhoneAndLeavesTheProfileAlone) {
    phone_->Send(phone::MakeAdmissionRequest(kPhoneId, "Pixel", "2.0", "Android 14", std::nullopt));
    const uint8_t first = NextAnswer();
    EXPECT_TRUE(first == 9 || first == 10) << int(first);
    Answer("Connection request", false);
    EXPECT_EQ(NextAnswer(), 11);
    ASSERT_TRUE(host_->WaitForLog("confirmation: Pixel refused")) << host_->Log();
    // The size of the file as SetUp wrote it; a change to the profile's layout may need a new
    // number here.
    EXPECT_EQ(std::filesystem::file_size(ProfilePath()), 61u);
}

TEST_F(WindowedHostDialogs, SettingsButtonOpensTheDialogAndOkStoresTheProfileAndAutostart) {
    std::optional<Placed> main_window;
    ASSERT_TRUE(
        Eventually([&] { return (main_window = display_.Shown("Quivan Host")).has_value(); }));
    ASSERT_TRUE(WaitUntilWindowEventsHandled(session_.display_name(), main_window->window));
    // The settings button: picture 29, 449, 153 x 53.
    display_.Click(main_window->x + 29 + 76, main_window->y + 449 + 26);
    std::optional<Placed> dialog;
    ASSERT_TRUE(Eventually([&] { return (dialog = display_.Shown("Settings")).has_value(); }))
        << host_->Log();
    ASSERT_TRUE(WaitUntilWindowEventsHandled(session_.display_name(), dialog->window));
    // Template positions (221 x 306 dialog units) scaled to the dialog's size.
    auto click_units = [&](int x, int y) {
        // Multiplies before dividing, as x / 221 in whole numbers would be 0. In a dialog 442
        // pixels wide, unit 23 lands at 23 * 442 / 221 = 46.
        display_.Click(dialog->x + x * dialog->width / 221, dialog->y + y * dialog->height / 306);
    };
    const std::filesystem::path config =
        tree_.Directory() / ".config" / "Quivan" / "QuivanServer.conf";
    EXPECT_TRUE(std::filesystem::exists(config));  // the first read created it
    click_units(19 + 4, 177 + 5);                  // block every connection
    click_units(19 + 4, 258 + 6);                  // autostart off
    click_units(100 + 25, 281 + 7);                // OK
    // The dialog must be off the screen by the time this line is logged, because the next check
    // looks once without waiting.
    ASSERT_TRUE(host_->WaitForLog("settings: OK")) << host_->Log();
    EXPECT_FALSE(display_.Shown("Settings").has_value());

    FakeMessageBox messages;
    SecurityProfile saved(ProfilePath(), messages);
    saved.LoadProfile();
    // Blocking takes the place of the confirmation mode that SetUp stored, while the password
    // survives the rewrite.
    EXPECT_TRUE(saved.IsSet(SecurityProfile::kBlockAll));
    EXPECT_FALSE(saved.IsSet(SecurityProfile::kConditional));
    EXPECT_EQ(saved.Password(), "s3cret");
    std::ifstream in(config);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "AutoStartup=0");
}

}  // namespace
}  // namespace quivan
