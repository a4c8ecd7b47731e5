// The clipboard owner on a private Xvfb display, read back by xclip as other programs do.
#include "platform/linux/x11_clipboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/child_process.h"
#include "testing/eventually.h"
#include "testing/x11_test_session.h"

// clang-format off
#include <X11/Xlib.h>
// clang-format on

namespace quivan {
namespace {

using namespace std::chrono_literals;

// Runs xclip on the display and returns what it printed; nothing when it failed or did not
// finish within two seconds (it is then killed).
std::optional<std::string> Xclip(const std::string& display, std::vector<std::string> words) {
    // The program comes first in the list: {"-o"} becomes {"/usr/bin/xclip", "-o"}. The vector is
    // taken by value, so the caller's list is not changed.
    words.insert(words.begin(), "/usr/bin/xclip");
    testing::ChildProcess::Options options;
    options.environment = {"DISPLAY=" + display};
    testing::ChildProcess xclip;
    if (!xclip.Start(words, options))
        return std::nullopt;
    const std::optional<int> exit_code = xclip.WaitForExit(2s);
    // An empty optional also compares unequal to 0, so this one test covers both the timeout and a
    // failing exit code.
    if (exit_code != 0)
        return std::nullopt;
    return xclip.Output();
}

class X11ClipboardTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
    // display.
    void SetUp() override { ASSERT_TRUE(session.Start(640, 480)); }

    std::optional<std::string> Read(const std::string& target = "UTF8_STRING") {
        return Xclip(session.display_name(), {"-o", "-selection", "clipboard", "-t", target});
    }

    X11TestSession session;
};

TEST(Latin1Text, CharactersBeyondLatin1BecomeOneQuestionMarkEach) {
    // U+00E9 fits in one byte and stays E9. U+20AC is one unit above U+00FF and gives one "?";
    // U+1D11E is a surrogate pair, two units, and still gives one. That makes two question marks
    // before the "z".
    EXPECT_EQ(Utf16ToLatin1(u"ab\u00e9\u20ac\U0001D11Ez"), "ab\xe9??z");
    EXPECT_EQ(Utf16ToLatin1(u""), "");
}

TEST_F(X11ClipboardTest, OtherProgramsReadTheTextInEveryServedTarget) {
    X11Clipboard clipboard(session.display_name());
    const std::u16string text = u"Gr\u00fc\u00dfe, 5 \u20ac \U0001D11E\nline two";
    ASSERT_TRUE(clipboard.SetText(text));
    EXPECT_TRUE(clipboard.IsServing());
    // The literal is split after \x9f because a hex escape takes in every hex digit that follows,
    // and the "e" of the text is one.
    const std::string utf8 =
        "Gr\xc3\xbc\xc3\x9f"
        "e, 5 \xe2\x82\xac \xf0\x9d\x84\x9e\nline two";
    EXPECT_EQ(Read(), utf8);
    EXPECT_EQ(Read("text/plain;charset=utf-8"), utf8);
    EXPECT_EQ(Read("STRING"),
              "Gr\xfc\xdf"
              "e, 5 ? ?\nline two");
    // xclip prints one atom name per line, in the order in which Answer lists them.
    EXPECT_EQ(Read("TARGETS"), "TARGETS\nUTF8_STRING\nSTRING\ntext/plain;charset=utf-8\n");
    EXPECT_FALSE(Read("image/png").has_value());  // not served: xclip fails
}

TEST_F(X11ClipboardTest, NewTextReplacesTheOldAndAnEmptyTextIsServedToo) {
    X11Clipboard clipboard(session.display_name());
    ASSERT_TRUE(clipboard.SetText(u"first"));
    ASSERT_TRUE(clipboard.SetText(u"second"));
    EXPECT_EQ(Read(), "second");
    ASSERT_TRUE(clipboard.SetText(u""));
    // An empty string, not nullopt: the request is answered with a property of zero bytes instead
    // of being refused.
    EXPECT_EQ(Read(), "");
    EXPECT_TRUE(clipboard.IsServing());
}

TEST_F(X11ClipboardTest, AnotherOwnerTakingTheClipboardEndsTheServingThread) {
    X11Clipboard clipboard(session.display_name());
    ASSERT_TRUE(clipboard.SetText(u"mine"));
    Display* other = XOpenDisplay(session.display_name().c_str());
    ASSERT_NE(other, nullptr);
    Window window = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
    Atom selection = XInternAtom(other, "CLIPBOARD", False);
    // CurrentTime makes the server use its own clock, so this claim is not rejected as older than
    // the time stamp SetText used.
    XSetSelectionOwner(other, selection, window, CurrentTime);
    XSync(other, False);
    // The serving thread learns of the loss from a SelectionClear event on its own connection,
    // some time after the XSync here, so the test has to poll.
    EXPECT_TRUE(testing::Eventually([&] { return !clipboard.IsServing(); }, 3s));
    EXPECT_EQ(XGetSelectionOwner(other, selection), window);
    XCloseDisplay(other);
    // The clipboard can be taken back afterwards.
    ASSERT_TRUE(clipboard.SetText(u"mine again"));
    // The earlier thread had ended by itself but was still joinable; SetText joins it before it
    // starts a new one.
    EXPECT_EQ(Read(), "mine again");
}

TEST_F(X11ClipboardTest, TheSelectionIsGivenUpWhenTheClipboardGoes) {
    {
        // The scope ends the clipboard: its destructor stops the thread and destroys the window,
        // and the server then sets the selection's owner to None.
        X11Clipboard clipboard(session.display_name());
        ASSERT_TRUE(clipboard.SetText(u"short-lived"));
    }
    Display* display = XOpenDisplay(session.display_name().c_str());
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False)),
              static_cast<Window>(None));
    XCloseDisplay(display);
}

TEST(X11ClipboardWithoutDisplay, SetTextFails) {
    // Relies on no X server running as display 9999. SetText then returns before it starts a
    // thread.
    X11Clipboard clipboard(":9999");
    EXPECT_FALSE(clipboard.SetText(u"nowhere"));
    EXPECT_FALSE(clipboard.IsServing());
}

}  // namespace
}  // namespace quivan
