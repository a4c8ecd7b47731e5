// The phone's input commands against a real X server (Xvfb) through the XTest adapter: what
// arrives in an X window, where the pointer goes, and how the foreground window moves under a
// window manager.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/dispatch/input_commands.h"
#include "host/dispatch/input_emulation.h"
#include "host/dispatch/report_router.h"
#include "host/dispatch/virtual_hid_device.h"
#include "platform/linux/xtest_input.h"
#include "protocol/command_packet.h"
#include "testing/eventually.h"
#include "testing/x11_test_session.h"

// Xlib last: its macros (None, Bool, Status) clash with names in the headers above.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/XF86keysym.h>
#include <X11/keysym.h>
// clang-format on

namespace quivan {
namespace {

using ::testing::ElementsAre;
using Clock = std::chrono::steady_clock;

// The expected pointer positions below are worked out from this size, so changing it means
// recomputing them.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// An upper limit, not a delay: waits end as soon as their condition holds.
constexpr auto kEventTimeout = std::chrono::seconds(3);

// One X event as the tests compare it: "press a", "release Right", "button 1 press".
std::string DescribeEvent(XEvent& event) {
    if (event.type == KeyPress || event.type == KeyRelease) {
        char text[8] = {};
        KeySym keysym = NoSymbol;
        // The lookup applies the modifiers stored in the event, so b with Shift held reads as
        // keysym B and text "B". Xlib adds no terminator; the zeroed array and the length one
        // short of its size provide it.
        XLookupString(&event.xkey, text, sizeof text - 1, &keysym, nullptr);
        const char* name = XKeysymToString(keysym);
        // The text is added only above 0x20, so keys that give no text or a control character show
        // just their keysym name.
        return std::string(event.type == KeyPress ? "press " : "release ") + (name ? name : "?") +
               (text[0] > 0x20 ? std::string(" '") + text + "'" : "");
    }
    if (event.type == ButtonPress || event.type == ButtonRelease) {
        return "button " + std::to_string(event.xbutton.button) +
               (event.type == ButtonPress ? " press" : " release");
    }
    return "other";
}

// A client of the test server with one window that records key and button events.
class TestWindow {
public:
    TestWindow(const std::string& display_name, int x, int y, int width, int height) {
        // If the connection fails, both members keep their empty values. Tests check ok() first,
        // because the other methods use the display without testing it.
        display_ = XOpenDisplay(display_name.c_str());
        if (display_ == nullptr)
            return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), x, y,
                                      static_cast<unsigned>(width), static_cast<unsigned>(height),
                                      0, 0, 0);
        // Events are selected before the window is mapped; otherwise the MapNotify awaited below
        // could be missed.
        XSelectInput(display_, window_,
                     KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                         StructureNotifyMask | PropertyChangeMask);
        XStoreName(display_, window_, "quivan input test");
        XMapRaised(display_, window_);
        // Waiting for the map matters for Focus, since X rejects setting the input focus to a
        // window that is not viewable.
        WaitFor([](XEvent& e) { return e.type == MapNotify; });
    }
    ~TestWindow() {
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }
    bool ok() const { return display_ != nullptr && window_ != 0; }
    Display* display() const { return display_; }
    Window window() const { return window_; }

    void Focus() {
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        // The input arrives over a different connection, so the server must have handled the focus
        // change before the test injects keys.
        XSync(display_, False);
    }

    // Waits for the first event for which `match` holds; false on time-out.
    bool WaitFor(const std::function<bool(XEvent&)>& match) {
        const auto deadline = Clock::now() + kEventTimeout;
        while (true) {
            // Xlib may already have read events into its own queue, where poll cannot see them, so
            // the queue is drained before the socket is waited on. Events that `match` refuses are
            // removed and lost to later calls.
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (match(event))
                    return true;
            }
            if (Clock::now() > deadline)
                return false;
            pollfd ready{ConnectionNumber(display_), POLLIN, 0};
            // Sleeps until the server sends something, but for at most 20 ms, so that the deadline
            // is checked regularly.
            poll(&ready, 1, 20);
        }
    }

    // The next `count` key and button events, described; fewer on time-out.
    std::vector<std::string> NextInputEvents(size_t count) {
        std::vector<std::string> events;
        // The time-out applies to each event in turn, and the first one that fails to arrive ends
        // the loop.
        while (events.size() < count && WaitFor([&](XEvent& e) {
                   // The four key and button event types have consecutive numbers, from KeyPress
                   // to ButtonRelease, so a range check covers them.
                   if (e.type < KeyPress || e.type > ButtonRelease)
                       return false;
                   events.push_back(DescribeEvent(e));
                   return true;
               })) {
        }
        return events;
    }

    // The window's outer top-left on the root (its frame's, under a window manager).
    std::pair<int, int> OuterPosition() {
        XSync(display_, False);
        int x = 0;
        int y = 0;
        Window child = 0;
        // This yields the corner of the client area, which lies inside any frame the window
        // manager has added.
        XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        const auto extents = CardinalList("_NET_FRAME_EXTENTS");
        // The extents are ordered left, right, top, bottom. With a left border of 1 and a title
        // bar of 20, a client area at 201,170 gives 200,150. Without the property nothing is
        // subtracted.
        if (extents.size() == 4) {
            x -= static_cast<int>(extents[0]);
            y -= static_cast<int>(extents[2]);
        }
        return {x, y};
    }

    // Reads up to 32 values of any 32-bit property, atoms included when `type` says so. A property
    // that is missing or has another type gives an empty list.
    std::vector<long> CardinalList(const char* property, Atom type = XA_CARDINAL) {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        std::vector<long> values;
        if (XGetWindowProperty(display_, window_, XInternAtom(display_, property, False), 0, 32,
                               False, type, &actual, &format, &count, &remaining,
                               &data) == Success &&
            data != nullptr && format == 32) {
            // Xlib returns 32-bit format data as an array of long, even where long has 64 bits,
            // hence the cast to long.
            values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        }
        if (data != nullptr)
            XFree(data);
        return values;
    }

    // The window manager publishes this property on the root window. The result is 0 if it is not
    // set.
    Window ActiveWindow() {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        Window active = 0;
        if (XGetWindowProperty(display_, DefaultRootWindow(display_),
                               XInternAtom(display_, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                               XA_WINDOW, &actual, &format, &count, &remaining, &data) == Success &&
            data != nullptr && count == 1) {
            active = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
        }
        if (data != nullptr)
            XFree(data);
        return active;
    }

private:
    Display* display_ = nullptr;
    Window window_ = 0;
};

// One X server is shared by the whole suite, while the port, emulation and command objects are new
// for each test. State held by the server, such as Caps Lock or a running window manager,
// therefore carries over and has to be undone by the test that changed it.
class InputOnX11Test : public ::testing::Test {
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
        port_ = XTestInput::Open(session_->display_name().c_str());
        ASSERT_NE(port_, nullptr);
        // No wait function is passed, so typed characters and media keys are held for real time
        // here.
        emulation_ = std::make_unique<InputEmulation>(*port_);
        output_ = std::make_unique<ReportRouter>(*emulation_, device_);
        commands_ = std::make_unique<InputCommands>(*emulation_, *output_);
    }

    // The packet is the 8-byte keyboard report with the command byte in front, which moves the
    // first usage to index 3.
    void Keys(uint8_t modifiers, std::vector<uint8_t> usages) {
        std::vector<uint8_t> packet(9, 0);
        packet[0] = kCmdKeyboardReport;
        packet[1] = modifiers;
        std::copy(usages.begin(), usages.end(), packet.begin() + 3);
        commands_->HandleKeyboardReport(packet.data(), static_cast<int>(packet.size()));
    }
    void Mouse(uint8_t buttons, int8_t dx, int8_t dy, int8_t wheel) {
        const uint8_t packet[] = {kCmdMouseReport, buttons, static_cast<uint8_t>(dx),
                                  static_cast<uint8_t>(dy), static_cast<uint8_t>(wheel)};
        commands_->HandleMouseReport(packet, sizeof packet);
    }
    // Mode 0 takes signed byte offsets, so a negative one is passed as its unsigned byte: -9
    // travels as F7. Other modes carry big-endian coordinates, 32768 travelling as 80 00.
    void Pointer(uint8_t mode, uint8_t action_or_dx, uint16_t x_or_dy, uint16_t y = 0) {
        uint8_t packet[7] = {kCmdPointer, mode, action_or_dx};
        if (mode == 0) {
            packet[3] = static_cast<uint8_t>(x_or_dy);
        } else {
            packet[3] = static_cast<uint8_t>(x_or_dy >> 8);
            packet[4] = static_cast<uint8_t>(x_or_dy);
            packet[5] = static_cast<uint8_t>(y >> 8);
            packet[6] = static_cast<uint8_t>(y);
        }
        commands_->HandlePointerCommand(packet, sizeof packet);
    }
    // Asks the server for the position in root coordinates, so it does not matter which connection
    // moved the pointer. The window-relative values and the button mask are required by the call
    // but not used.
    std::pair<int, int> PointerPosition(Display* display) {
        Window root = 0;
        Window child = 0;
        int x = -1;
        int y = -1;
        int wx = 0;
        int wy = 0;
        unsigned int mask = 0;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask);
        return {x, y};
    }

    static X11TestSession* session_;
    // The order of these members matters: each object refers to ones declared above it, and
    // destruction runs in reverse.
    std::unique_ptr<XTestInput> port_;
    VirtualHidDevice device_;  // absent: reports become synthetic input
    std::unique_ptr<InputEmulation> emulation_;
    std::unique_ptr<ReportRouter> output_;
    std::unique_ptr<InputCommands> commands_;
};

X11TestSession* InputOnX11Test::session_ = nullptr;

TEST_F(InputOnX11Test, KeyReportsTypeIntoTheFocusedWindow) {
    TestWindow window(session_->display_name(), 0, 0, 300, 200);
    ASSERT_TRUE(window.ok());
    window.Focus();

    Keys(0, {0x04});     // a
    Keys(0, {});         //
    Keys(0x02, {0x05});  // Left Shift + b
    Keys(0, {});         //
    Keys(0, {0x4F});     // Right arrow (extended)
    Keys(0, {});         //
    // Shift is the first key in the released list, so it comes up before b. That is why the press
    // reads B but the release reads b.
    EXPECT_THAT(window.NextInputEvents(8),
                ElementsAre("press a 'a'", "release a 'a'", "press Shift_L", "press B 'B'",
                            "release Shift_L", "release b 'b'", "press Right", "release Right"));
}

TEST_F(InputOnX11Test, MediaKeysAndGamepadArrowsArrive) {
    TestWindow window(session_->display_name(), 0, 0, 300, 200);
    ASSERT_TRUE(window.ok());
    window.Focus();

    const uint8_t media[] = {kCmdMediaKeys, 0x01, 0x00};
    commands_->HandleMediaKeys(media, sizeof media);
    uint8_t gamepad[14] = {kCmdGamepadReport};
    gamepad[4] = 128;   // vertical centre
    // The low byte comes first: 00 80 is 0x8000, or -32768 as a signed value. Clearing the high
    // byte alone then brings the axis back to 0.
    gamepad[5] = 0x00;  // horizontal -32768: Left
    gamepad[6] = 0x80;
    commands_->HandleGamepadReport(gamepad, sizeof gamepad);
    gamepad[6] = 0x00;  // centre: Left released
    // The arrow stays down between the two reports; its release comes from this one, where the
    // axis is centred.
    commands_->HandleGamepadReport(gamepad, sizeof gamepad);
    EXPECT_THAT(
        window.NextInputEvents(4),
        ElementsAre("press XF86AudioMute", "release XF86AudioMute", "press Left", "release Left"));
}

TEST_F(InputOnX11Test, TypedCharactersFollowTheLayoutAndCapsLock) {
    TestWindow window(session_->display_name(), 0, 0, 300, 200);
    ASSERT_TRUE(window.ok());
    window.Focus();

    std::string typed;
    // Reads events until the given number of key presses has been seen and appends the text they
    // produce. Shift and Caps Lock count as presses but add no text.
    const auto collect = [&](size_t presses) {
        size_t seen = 0;
        window.WaitFor([&](XEvent& e) {
            if (e.type != KeyPress)
                return false;
            char text[8] = {};
            KeySym keysym = NoSymbol;
            if (XLookupString(&e.xkey, text, sizeof text - 1, &keysym, nullptr) > 0) {
                typed += text;
            }
            return ++seen == presses;
        });
    };

    // The lock state belongs to the shared server, so the starting point is checked before
    // anything is typed.
    ASSERT_FALSE(port_->IsCapsLockOn());
    for (char c : std::string("~Aq@ 7"))
        emulation_->TypeCharacter(static_cast<uint8_t>(c));
    // The space in the string sends nothing, so the presses are two each for ~, A and @ and one
    // each for q and 7, eight in all.
    collect(8);  // Shift counts as a press: ~ A @ take two each
    EXPECT_EQ(typed, "~Aq@7");

    Keys(0, {0x39});  // Caps Lock on
    Keys(0, {});
    // Typing decides on Shift from this state, so the test waits until the port reports the lock
    // before it types.
    ASSERT_TRUE(testing::Eventually([&] { return port_->IsCapsLockOn(); }, kEventTimeout));
    typed.clear();
    collect(1);  // the Caps Lock press itself
    emulation_->TypeCharacter('A');
    emulation_->TypeCharacter('q');
    // With the lock on, A takes one press and q takes two because it needs Shift.
    collect(3);
    EXPECT_EQ(typed, "Aq");

    Keys(0, {0x39});  // and off again
    Keys(0, {});
    EXPECT_TRUE(testing::Eventually([&] { return !port_->IsCapsLockOn(); }, kEventTimeout));
}

TEST_F(InputOnX11Test, AbsolutePointerLandsOnTheScaledPosition) {
    TestWindow observer(session_->display_name(), 0, 0, 10, 10);
    ASSERT_TRUE(observer.ok());
    // Coordinates are fractions of 65536: 32768 * 1024 / 65536 is 512 and 16384 * 768 / 65536 is
    // 192. The largest value, 65535, falls just short of the full size and lands on the last
    // pixel, 1023,767.
    Pointer(1, 0, 32768, 16384);
    EXPECT_EQ(PointerPosition(observer.display()), std::make_pair(512, 192));
    Pointer(1, 0, 65535, 65535);
    EXPECT_EQ(PointerPosition(observer.display()), std::make_pair(1023, 767));
    // The y of 1 still scales to pixel 0 but makes the record a move; at 0,0 the emulation sets no
    // move flag.
    Pointer(1, 0, 0, 1);
    EXPECT_EQ(PointerPosition(observer.display()), std::make_pair(0, 0));

    Mouse(0, -3, 0, 0);  // relative moves stop at the edge
    // Had the edge not stopped the step of -3, this would end at x = 7 instead of 10.
    Mouse(0, 10, 20, 0);
    EXPECT_EQ(PointerPosition(observer.display()), std::make_pair(10, 20));
}

TEST_F(InputOnX11Test, ClicksArriveAsButtonPressAndReleaseOnce) {
    TestWindow window(session_->display_name(), 100, 100, 200, 200);
    ASSERT_TRUE(window.ok());
    // Puts the pointer at 150,150, inside the window, since button events go to the window under
    // the pointer. The x value is 150 * 65536 / 1024 = 9600, which scales back to 150.
    Pointer(1, 0, 150 * 65536 / kScreenWidth, 150 * 65536 / kScreenHeight);

    Mouse(1, 0, 0, 0);
    // The emulation sends a button-down for this report too, yet the window must see a single
    // press.
    Mouse(1, 0, 0, 0);  // still held
    Mouse(0, 0, 0, 0);
    Mouse(0, 0, 0, 0);
    Pointer(1, 3, 160 * 65536 / kScreenWidth, 160 * 65536 / kScreenHeight);  // right press
    // Action 0 at the same place releases the right button that the line before pressed.
    Pointer(1, 0, 160 * 65536 / kScreenWidth, 160 * 65536 / kScreenHeight);
    EXPECT_THAT(window.NextInputEvents(4), ElementsAre("button 1 press", "button 1 release",
                                                       "button 3 press", "button 3 release"));
}

// A wheel step is worth 100 and a notch 120, so steps have to add up before a click is sent. X
// reports each click as a press and release of button 4 for up or button 5 for down.
TEST_F(InputOnX11Test, WheelClicksOncePerNotchAndCarriesTheRest) {
    TestWindow window(session_->display_name(), 100, 100, 200, 200);
    ASSERT_TRUE(window.ok());
    Pointer(1, 0, 150 * 65536 / kScreenWidth, 150 * 65536 / kScreenHeight);

    Mouse(0, 0, 0, 1);   // 100: below one notch
    Mouse(0, 0, 0, 1);   // 200: one click, 80 left
    Mouse(0, 0, 0, 4);   // 480: four clicks, 0 left
    Mouse(0, 0, 0, -1);  // -100: none
    Mouse(0, 0, 0, -2);  // -300: two clicks down, -60 left
    Mouse(1, 0, 0, 0);   // a marker: nothing else came before it
    Mouse(0, 0, 0, 0);
    std::vector<std::string> expected;
    // Five clicks up: one from the second report and four from the third.
    for (int i = 0; i < 5; ++i) {
        expected.push_back("button 4 press");
        expected.push_back("button 4 release");
    }
    for (int i = 0; i < 2; ++i) {
        expected.push_back("button 5 press");
        expected.push_back("button 5 release");
    }
    expected.push_back("button 1 press");
    expected.push_back("button 1 release");
    // The button 1 pair at the end shows up any surplus wheel click, which would take its place in
    // the list.
    EXPECT_EQ(window.NextInputEvents(expected.size()), expected);
}

TEST_F(InputOnX11Test, WithoutAWindowManagerTheFocusedTopLevelWindowMoves) {
    TestWindow window(session_->display_name(), 100, 120, 200, 150);
    ASSERT_TRUE(window.ok());
    window.Focus();
    // The offsets are 7 and -9, so the window goes from 100,120 to 107,111.
    Pointer(0, 7, static_cast<uint8_t>(-9));
    EXPECT_TRUE(testing::Eventually(
        [&] { return window.OuterPosition() == std::make_pair(107, 111); }, kEventTimeout))
        << window.OuterPosition().first << "," << window.OuterPosition().second;
}

TEST_F(InputOnX11Test, AWindowThatIsMaximisedBothWaysIsNotMoved) {
    TestWindow window(session_->display_name(), 50, 60, 200, 150);
    ASSERT_TRUE(window.ok());
    window.Focus();
    Display* display = window.display();
    // No window manager runs here to maintain the state property, so the test writes it on the
    // window itself. The atoms are passed as they are because Xlib expects format 32 data as an
    // array of long-sized items.
    const auto set_state = [&](std::vector<const char*> names) {
        std::vector<Atom> atoms;
        for (const char* name : names)
            atoms.push_back(XInternAtom(display, name, False));
        XChangeProperty(display, window.window(), XInternAtom(display, "_NET_WM_STATE", False),
                        XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()),
                        static_cast<int>(atoms.size()));
        // The port reads the property over its own connection, so the server must hold the new
        // value before the move is requested.
        XSync(display, False);
    };

    set_state({"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
    Pointer(0, 5, 5);
    set_state({"_NET_WM_STATE_MAXIMIZED_VERT"});  // maximised one way only: moves
    Pointer(0, 1, 2);
    // Only the second move may count: 50,60 plus 1,2 is 51,62. Had the first one been applied as
    // well, the window would be at 56,67.
    EXPECT_TRUE(testing::Eventually(
        [&] { return window.OuterPosition() == std::make_pair(51, 62); }, kEventTimeout))
        << window.OuterPosition().first << "," << window.OuterPosition().second;
}

TEST_F(InputOnX11Test, UnderAWindowManagerTheActiveWindowMovesUnlessMaximised) {
    ASSERT_TRUE(session_->StartWindowManager()) << "openbox did not start";
    {
        // The inner block closes the window while the window manager is still running.
        TestWindow window(session_->display_name(), 200, 150, 300, 200);
        ASSERT_TRUE(window.ok());
        // The move goes to the active window, so the test waits until the window manager has made
        // this one active.
        ASSERT_TRUE(testing::Eventually([&] { return window.ActiveWindow() == window.window(); },
                                        kEventTimeout));
        // Until the frame extents are published, OuterPosition would return the client area's
        // corner, and the starting position would be off by the frame.
        ASSERT_TRUE(testing::Eventually(
            [&] { return window.CardinalList("_NET_FRAME_EXTENTS").size() == 4; }, kEventTimeout));
        const auto before = window.OuterPosition();

        Pointer(0, 10, static_cast<uint8_t>(-5));
        const auto expected = std::make_pair(before.first + 10, before.second - 5);
        EXPECT_TRUE(
            testing::Eventually([&] { return window.OuterPosition() == expected; }, kEventTimeout))
            << "from " << before.first << "," << before.second << " to "
            << window.OuterPosition().first << "," << window.OuterPosition().second;

        // Maximise through the window manager, then ask for a move.
        XEvent message{};
        // Window managers take state changes as a client message sent to the root window. Item 0
        // is the action, items 1 and 2 name the two states, and item 3 set to 1 marks the sender
        // as an ordinary application.
        message.xclient.type = ClientMessage;
        message.xclient.window = window.window();
        message.xclient.message_type = XInternAtom(window.display(), "_NET_WM_STATE", False);
        message.xclient.format = 32;
        message.xclient.data.l[0] = 1;  // add
        message.xclient.data.l[1] =
            static_cast<long>(XInternAtom(window.display(), "_NET_WM_STATE_MAXIMIZED_VERT", False));
        message.xclient.data.l[2] =
            static_cast<long>(XInternAtom(window.display(), "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        message.xclient.data.l[3] = 1;
        XSendEvent(window.display(), DefaultRootWindow(window.display()), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &message);
        XFlush(window.display());
        // Two or more atoms are accepted because the window manager may list other states besides
        // the two asked for.
        ASSERT_TRUE(testing::Eventually(
            [&] { return window.CardinalList("_NET_WM_STATE", XA_ATOM).size() >= 2; },
            kEventTimeout));
        std::pair<int, int> maximised;
        // The state property can change before the geometry does. The position counts as settled
        // once two readings 100 ms apart agree, and that value is the reference for the check
        // below.
        ASSERT_TRUE(testing::Eventually(
            [&] {  // settled
                maximised = window.OuterPosition();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return window.OuterPosition() == maximised;
            },
            kEventTimeout));

        Pointer(0, 25, 25);
        // A move that must not happen gives no event to wait for, so the test allows a fixed time
        // for one to show up.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(window.OuterPosition(), maximised);
    }
    // The server is shared, so the window manager is stopped to let tests that run afterwards find
    // the server without one.
    session_->StopWindowManager();
}

}  // namespace
}  // namespace quivan
