// The clipboard owner on a private Xvfb display, read back by xclip as other programs do.
#include "platform/linux/x11_clipboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/x11_test_session.h"

// clang-format off
#include <X11/Xlib.h>
// clang-format on

extern char** environ;

namespace quivan {
namespace {

using namespace std::chrono_literals;

// Runs xclip on the display and returns what it printed; nothing when it failed or did not
// finish within two seconds (it is then killed).
std::optional<std::string> Xclip(const std::string& display, std::vector<std::string> words) {
    words.insert(words.begin(), "/usr/bin/xclip");
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = {"DISPLAY=" + display};
    std::vector<char*> envp = {environment[0].data(), nullptr};
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return std::nullopt;
    }
    std::string text;
    auto deadline = std::chrono::steady_clock::now() + 2s;
    bool ended = false;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{out[0], POLLIN, 0};
        if (poll(&ready, 1, 50) <= 0)
            continue;
        char buffer[4096];
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) {
            ended = true;
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    if (!ended)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

class X11ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session.Start(640, 480)); }

    std::optional<std::string> Read(const std::string& target = "UTF8_STRING") {
        return Xclip(session.display_name(), {"-o", "-selection", "clipboard", "-t", target});
    }
    static bool WaitUntil(const std::function<bool()>& condition) {
        auto deadline = std::chrono::steady_clock::now() + 3s;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    X11TestSession session;
};

TEST(Latin1Text, CharactersBeyondLatin1BecomeOneQuestionMarkEach) {
    EXPECT_EQ(Utf16ToLatin1(u"ab\u00e9\u20ac\U0001D11Ez"), "ab\xe9??z");
    EXPECT_EQ(Utf16ToLatin1(u""), "");
}

TEST_F(X11ClipboardTest, OtherProgramsReadTheTextInEveryServedTarget) {
    X11Clipboard clipboard(session.display_name());
    const std::u16string text = u"Gr\u00fc\u00dfe, 5 \u20ac \U0001D11E\nline two";
    ASSERT_TRUE(clipboard.SetText(text));
    EXPECT_TRUE(clipboard.IsServing());
    const std::string utf8 =
        "Gr\xc3\xbc\xc3\x9f"
        "e, 5 \xe2\x82\xac \xf0\x9d\x84\x9e\nline two";
    EXPECT_EQ(Read(), utf8);
    EXPECT_EQ(Read("text/plain;charset=utf-8"), utf8);
    EXPECT_EQ(Read("STRING"),
              "Gr\xfc\xdf"
              "e, 5 ? ?\nline two");
    EXPECT_EQ(Read("TARGETS"), "TARGETS\nUTF8_STRING\nSTRING\ntext/plain;charset=utf-8\n");
    EXPECT_FALSE(Read("image/png").has_value());  // not served: xclip fails
}

TEST_F(X11ClipboardTest, NewTextReplacesTheOldAndAnEmptyTextIsServedToo) {
    X11Clipboard clipboard(session.display_name());
    ASSERT_TRUE(clipboard.SetText(u"first"));
    ASSERT_TRUE(clipboard.SetText(u"second"));
    EXPECT_EQ(Read(), "second");
    ASSERT_TRUE(clipboard.SetText(u""));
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
    XSetSelectionOwner(other, selection, window, CurrentTime);
    XSync(other, False);
    EXPECT_TRUE(WaitUntil([&] { return !clipboard.IsServing(); }));
    EXPECT_EQ(XGetSelectionOwner(other, selection), window);
    XCloseDisplay(other);
    // The clipboard can be taken back afterwards.
    ASSERT_TRUE(clipboard.SetText(u"mine again"));
    EXPECT_EQ(Read(), "mine again");
}

TEST_F(X11ClipboardTest, TheSelectionIsGivenUpWhenTheClipboardGoes) {
    {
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
    X11Clipboard clipboard(":9999");
    EXPECT_FALSE(clipboard.SetText(u"nowhere"));
    EXPECT_FALSE(clipboard.IsServing());
}

}  // namespace
}  // namespace quivan
