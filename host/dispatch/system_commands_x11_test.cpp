// The clipboard paste on a private Xvfb display: the real clipboard owner and XTest input.
// A focused window sees Control+V and pastes the text as a program would; xclip reads it too.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <string>

#include "host/dispatch/input_emulation.h"
#include "host/dispatch/report_router.h"
#include "host/dispatch/system_commands.h"
#include "host/dispatch/virtual_hid_device.h"
#include "platform/fake/fake_system_actions.h"
#include "platform/linux/x11_clipboard.h"
#include "platform/linux/xtest_input.h"
#include "testing/commands.h"
#include "testing/x11_test_session.h"
#include "testing/x11_test_window.h"

namespace quivan {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// What `xclip -o -selection clipboard` prints on the display.
std::string XclipOutput(const std::string& display) {
    const testing::CommandResult xclip =
        testing::RunCommand("DISPLAY=" + display + " timeout 5 xclip -o -selection clipboard",
                            testing::Captured::kOutputOnly);
    return xclip.exit_code == 0 ? xclip.output : "<xclip failed>";
}

TEST(PasteOnX11, TheFocusedWindowGetsControlVAndPastesTheText) {
    X11TestSession session;
    ASSERT_TRUE(session.Start(640, 480));
    X11TestWindow window(session.display_name());
    ASSERT_TRUE(window.ok());
    ASSERT_TRUE(window.Focus());

    auto input = XTestInput::Open(session.display_name().c_str());
    ASSERT_NE(input, nullptr);
    InputEmulation emulation(*input);
    VirtualHidDevice no_device;
    ReportRouter output(emulation, no_device);
    X11Clipboard clipboard(session.display_name());
    FakeSystemActions actions;
    SystemCommands commands(actions, clipboard, output, false);

    const std::u16string text = u"pasted \u00e9t\u00e9 \u2713";
    commands.PasteText(text);
    EXPECT_THAT(window.NextKeys(4, 3s),
                ElementsAre("press Control_L", "press v", "release Control_L", "release v"));
    EXPECT_EQ(window.PasteClipboard(3s), "pasted \xc3\xa9t\xc3\xa9 \xe2\x9c\x93");
    EXPECT_EQ(XclipOutput(session.display_name()), "pasted \xc3\xa9t\xc3\xa9 \xe2\x9c\x93");
    EXPECT_TRUE(clipboard.IsServing());
}

}  // namespace
}  // namespace quivan
