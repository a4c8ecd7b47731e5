/*
 * Drives a MainWindow through fakes for the drawn window, tray, pictures, message box, about box
 * and shell, and checks what reaches them. The fixture writes a small language file and loads it,
 * then a test calls Build before it clicks, paints or reads control texts. Input goes in through
 * the window's own message handlers and the tray callback, and results are read back from the
 * fakes' counters and flags. Delayed or cross-thread work waits in the fake drawn window until
 * RunTasks is called. The layout, about-link and title functions are tested directly, without a
 * window.
 */
#include "host/shell/main_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "host/connection/fake_links.h"
#include "host/controls/fake_canvas.h"
#include "host/controls/png_resources.h"
#include "host/dispatch/command_dispatcher.h"
#include "platform/fake/fake_message_box.h"
#include "platform/fake/fake_window_ports.h"
#include "testing/temp_folder.h"

namespace quivan {
namespace {

// Language file content, one key=text pair per CRLF line. The expectations below repeat these
// texts literally, so a change here has to be made there too.
constexpr char16_t kTexts[] =
    u"IDS_BUTTON_CLOSE=Close\r\nIDS_SERVER_TITLE=This computer\r\nIDS_SERVER_NAME=Name:\r\n"
    u"IDS_SERVER_OS=System:\r\nIDS_SERVER_BTHINFO=Bluetooth:\r\nIDS_NOTSUPPORT=Not supported\r\n"
    u"IDS_CLIENT_TITLE=Phone\r\nIDS_CLIENT_NAME=Phone:\r\nIDS_CLIENT_CLIENTVER=Version:\r\n"
    u"IDS_CLIENT_OS=Phone OS:\r\nIDS_CLIENT_ADDR=Address:\r\nIDS_NOTCONNECTED=Not connected\r\n"
    u"IDS_BUTTON_INSTALLCLIENT=USB\r\nIDS_BUTTON_INSTALLCLIENT_WIFI=Wi-Fi\r\n"
    u"IDS_LINK_TESTMODE_SWITCH_TURNON=Turn on\r\nIDS_LINK_TESTMODE_SWITCH_TURNOFF=Turn off\r\n"
    u"IDS_SETTING_TITLE=Settings\r\nIDS_POPUP_ABOUT=About\r\nIDS_X360CE=Emulator\r\n"
    u"IDS_HELP=Help\r\nIDS_X360CE_HELP=Copy the emulator\r\nIDS_POPUP_QUIT=Exit\r\n"
    u"ID_POPUP_OPEN=Open\r\nIDS_ABOUT_VERSION=Version\r\nIDS_ABOUT_VERSIONFOR=for PC\r\n"
    u"IDS_ABOUT_MOREINFO=More:\r\nIDS_ABOUT_MAIL=Mail:\r\nIDS_ABOUT_WEIBO=Weibo:\r\n";

// The order follows the fields of MakerAddresses: site, help host, mail, Weibo, Twitter. The
// .example domain is reserved, so none of these can be a real site.
const MakerAddresses kAddresses{u"https://site.example", u"https://help.example",
                                u"me@site.example", u"https://weibo.example/q",
                                u"https://twitter.example/q"};

// Member order matters here: directory is initialised from folder, and window comes last so that
// the fakes and the counter it works with exist before it and outlive it.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(directory / "lang");
        std::ofstream file(directory / "lang" / "en_us.lg", std::ios::binary);
        // The bytes FF FE are the byte order mark of little-endian UTF-16.
        file << "\xFF\xFE";
        for (char16_t c : std::u16string_view(kTexts)) {
            // Low byte first, to match that mark: "I" (U+0049) is written as 49 00. Writing the
            // bytes by hand keeps the file the same on any host byte order.
            file.put(static_cast<char>(c & 0xFF));
            file.put(static_cast<char>(c >> 8));
        }
        // Closing flushes the stream; without it the loader below could read a file that is still
        // partly in the buffer.
        file.close();
        ASSERT_TRUE(language.LoadLanguageFile(directory, 0x0409, messages));
        pictures.sizes = {{kPngBackgroundEnglish, {713, 555}}};
    }

    // Facts not set here keep their defaults. The title and Bluetooth expectations of the first
    // window test rest on those defaults.
    void Build(bool is_64_bit_windows = false, bool gamepad = false) {
        MainWindowFacts facts;
        facts.host_name = u"PC1";
        facts.os_description = u"Debian GNU/Linux 12 (bookworm), 64-bit";
        facts.is_64_bit_windows = is_64_bit_windows;
        facts.gamepad_available = gamepad;
        facts.program_directory = directory;
        window.Build(facts);
    }
    // Presses and releases at the same point, the middle of the rectangle, with fractions cut off.
    // The USB button {37, 512, 279, 16} is clicked at (176, 520).
    void Click(RectF rect) {
        const int x = static_cast<int>(rect.x + rect.w / 2);
        const int y = static_cast<int>(rect.y + rect.h / 2);
        window.OnMouseMessage(kMsgLeftButtonDown, x, y);
        window.OnMouseMessage(kMsgLeftButtonUp, x, y);
    }

    testing::TempFolder folder{"quivan-window"};
    const std::filesystem::path directory = folder.Path();
    FakeMessageBox messages;
    LanguageFile language;
    FakeDrawnWindow drawn;
    FakeTray tray;
    FakePictureSource pictures;
    FakeAboutBox about;
    FakeShellOpen opener;
    int quit_requests = 0;
    MainWindow window{MainWindowPorts{drawn, tray, pictures, messages, about, opener}, language,
                      kAddresses, [this] { ++quit_requests; }};
};

TEST(MainWindowLayoutTest, BottomRowSits16PixelsHigherWithTheTestModeLink) {
    EXPECT_EQ(BottomRowOffset(true), -16);
    EXPECT_EQ(BottomRowOffset(false), 0);
    // Both states are checked with the same formulas: with the link the pictures start at 433 and
    // the texts at 452, or 451 for the settings button.
    for (bool link : {true, false}) {
        const auto layout = MainWindowLayout(link);
        const float k = static_cast<float>(BottomRowOffset(link));
        for (int id : {kCtlAboutButton, kCtlHelpButton, kCtlSettingsButton, kCtlEmulatorButton}) {
            EXPECT_EQ(layout[id].picture_rect.y, 449 + k) << id;
            EXPECT_EQ(layout[id].text_rect.y, (id == kCtlSettingsButton ? 467 : 468) + k) << id;
        }
        // Nothing else moves.
        EXPECT_EQ(layout[kCtlCloseButton].picture_rect, (RectF{591, 528, 102, 27}));
        // The wide buttons start at 512, below the row's lowest edge of 502, so they can stay
        // where they are in both states.
        EXPECT_EQ(layout[kCtlInstallUsbButton].picture_rect, (RectF{37, 512, 279, 16}));
    }
    const auto layout = MainWindowLayout(false);
    // The checks above use ids as indexes, which is right only while each entry sits at the
    // position of its own id.
    for (int id = 0; id < kMainWindowControlCount; ++id)
        EXPECT_EQ(layout[id].id, id);
}

TEST_F(MainWindowTest, BuildsTheControlsWithTheirTextsForThisComputer) {
    Build();
    EXPECT_EQ(drawn.title, u"Quivan Host");
    EXPECT_EQ(tray.tip, u"Quivan Host");
    EXPECT_EQ(drawn.width, 713);
    EXPECT_EQ(drawn.height, 555);
    EXPECT_EQ(window.ControlText(kCtlCloseButton), u"Close");
    EXPECT_EQ(window.ControlText(24), u"IP:");
    EXPECT_EQ(window.ControlText(kCtlHostName), u"PC1");
    EXPECT_EQ(window.ControlText(kCtlOsDescription), u"Debian GNU/Linux 12 (bookworm), 64-bit");
    EXPECT_EQ(window.ControlText(kCtlBluetooth), u"Not supported");
    // Before a phone has sent anything, its four fields share the one "not connected" text.
    for (int id : {kCtlClientName, kCtlClientVersion, kCtlClientOs, kCtlClientAddress}) {
        EXPECT_EQ(window.ControlText(id), u"Not connected") << id;
    }
    FakeCanvas canvas;
    window.Paint(canvas);
    // An assertion that stops the test, since the next lines read element 0.
    ASSERT_FALSE(canvas.pictures.empty());
    EXPECT_EQ(canvas.pictures[0].name, "144");  // the background first, over the whole window
    EXPECT_EQ(canvas.pictures[0].destination, (RectF{0, 0, 713, 555}));
}

TEST_F(MainWindowTest, TestModeLinkOnlyOn64BitWindowsAndItsTextFollowsTheGamepad) {
    Build(false);
    EXPECT_FALSE(window.TestModeLinkVisible());
    EXPECT_EQ(window.ControlRect(kCtlAboutButton).y, 449);
    // Hidden: not drawn, and a click where it would be reaches nothing.
    FakeCanvas canvas;
    window.Paint(canvas);
    // The absence of the text is checked over the whole canvas, so it does not matter where a
    // wrongly drawn link would appear.
    for (const auto& text : canvas.texts)
        EXPECT_NE(text.text, u"Turn on");
    Click({100, 481, 10, 20});
    EXPECT_EQ(drawn.cursor, CursorShape::kArrow);

    for (bool gamepad : {false, true}) {
        // A fresh window for each gamepad state, working on the same fakes as the fixture's
        // window.
        MainWindow other(MainWindowPorts{drawn, tray, pictures, messages, about, opener}, language,
                         kAddresses, [] {});
        MainWindowFacts facts;
        facts.is_64_bit_windows = true;
        facts.gamepad_available = gamepad;
        other.Build(facts);
        EXPECT_TRUE(other.TestModeLinkVisible());
        // 449 - 16: the row has moved up to make room for the link.
        EXPECT_EQ(other.ControlRect(kCtlAboutButton).y, 433);
        EXPECT_EQ(other.ControlText(kCtlTestModeLink), gamepad ? u"Turn off" : u"Turn on");
        // Drops the texts of the earlier paint, which would otherwise be searched again below.
        canvas.Clear();
        other.Paint(canvas);
        bool drawn_link = false;
        for (const auto& text : canvas.texts) {
            // The link is recognised by its box, because its text and colour are what changes
            // between the two cases.
            if (text.box == RectF{33, 481, 630, 33}) {
                drawn_link = true;
                EXPECT_EQ(text.format.argb, gamepad ? kTestModeOnColour : kTestModeOffColour);
                EXPECT_TRUE(text.format.font.style & kFontUnderline);
            }
        }
        // Without this flag the test would pass when the link was not drawn at all, as the checks
        // inside the loop would simply not run.
        EXPECT_TRUE(drawn_link);
    }
}

// Covers the whole path from a packet through the dispatcher and the status model to the window's
// fields, and then the way back to the "not connected" texts.
TEST_F(MainWindowTest, PhoneTextsFromTheDispatcherReachTheFieldsAndTheDisconnectResetsThem) {
    Build();
    PacketQueue queue{8, 1024};
    ManualResetEvent event;
    AdmittedSenders admitted;
    RecordingDatagramSender datagrams;
    ReplyLinks replies{datagrams};
    StatusModel status;
    status.SetView(&window);
    CommandDispatcher dispatcher{queue, event, admitted, replies, status};
    // Builds a full 1024-byte packet: the command code in byte 0, the text from byte 1 on, and the
    // kind of link in the last byte. A text must therefore stay under 1023 characters.
    auto text_packet = [](uint8_t code, const std::string& text) {
        CommandPacket packet;
        packet.bytes[0] = code;
        std::copy(text.begin(), text.end(), packet.bytes.begin() + 1);
        packet.bytes[1023] = 1;  // Wi-Fi
        packet.length = 1024;
        packet.sender = MakeIpv4(192, 168, 1, 7);
        return packet;
    };
    // Repaints so far, including those of the build, so that only the ones caused by the packets
    // are counted.
    const int repaints = drawn.Repaints();
    // The displayed name is joined from two commands: code 0 brings "Pixel 8", code 1 brings
    // "Anna's", and the field shows "Anna's Pixel 8". Code 7 fills the system field and code 9 the
    // version.
    dispatcher.Dispatch(text_packet(0, "Pixel 8"));
    dispatcher.Dispatch(text_packet(1, "Anna's"));
    dispatcher.Dispatch(text_packet(7, "Android 14"));
    dispatcher.Dispatch(text_packet(9, "2.1.0"));
    EXPECT_EQ(window.ControlText(kCtlClientName), u"Anna's Pixel 8");
    EXPECT_EQ(window.ControlText(kCtlClientOs), u"Android 14");
    EXPECT_EQ(window.ControlText(kCtlClientVersion), u"2.1.0");
    // No command carries the address; it comes from the packet's sender. Only its presence is
    // checked, so the field may hold more text around it.
    EXPECT_NE(window.ControlText(kCtlClientAddress).find(u"192.168.1.7"), std::u16string::npos);
    EXPECT_GE(drawn.Repaints(), repaints + 3);

    status.ClearClient();
    for (int id : {kCtlClientName, kCtlClientVersion, kCtlClientOs, kCtlClientAddress}) {
        EXPECT_EQ(window.ControlText(id), u"Not connected") << id;
    }
    status.SetField(StatusField::kAddressList, u"-eth0 : 10.0.0.2\n");
    status.SetField(StatusField::kBluetooth, u"00:1A:7D:DA:71:13");
    // The two fields set above are checked only after Publish, the call that hands them to the
    // view.
    status.Publish();
    EXPECT_EQ(window.ControlText(kCtlAddressList), u"-eth0 : 10.0.0.2\n");
    EXPECT_EQ(window.ControlText(kCtlBluetooth), u"00:1A:7D:DA:71:13");
    // Detaches the window while both it and the model still exist.
    status.SetView(nullptr);
}

TEST_F(MainWindowTest, FieldsWrittenFromAnotherThreadBeforeTheBuildAreShownOnceBuilt) {
    // One entry per StatusField, indexed by the enum's value; the entries not set here stay empty.
    StatusTexts texts;
    texts[static_cast<int>(StatusField::kAddressList)] = u"-wlan0 : 192.168.1.20\n";
    std::thread writer([&] { window.ShowStatus(texts, {}); });
    // Joining before Build fixes the order: the text arrives first and has to be kept until there
    // is a control to show it.
    writer.join();
    Build();
    EXPECT_EQ(window.ControlText(kCtlAddressList), u"-wlan0 : 192.168.1.20\n");
}

TEST_F(MainWindowTest, CloseButtonHidesToTheTrayOnlyWhenTheTrayTakesTheIcon) {
    Build();
    window.ShowAtStart(false);
    ASSERT_TRUE(drawn.visible);
    const RectF close = window.ControlRect(kCtlCloseButton);
    // The fake tray turns down the next attempt to add an icon. Hiding the window then would leave
    // the user no way back to it, so it has to stay visible.
    tray.refusals = 1;  // no notification area
    Click(close);
    EXPECT_TRUE(drawn.visible);
    EXPECT_FALSE(tray.shown);
    Click(close);
    EXPECT_FALSE(drawn.visible);
    EXPECT_TRUE(tray.shown);
    // Double-click on the icon restores the window and removes the icon.
    tray.callback(kMsgLeftButtonDoubleClick);
    EXPECT_TRUE(drawn.visible);
    EXPECT_FALSE(tray.shown);
    // Escape and Enter hide it too, a close request from the system as well.
    window.OnKey(WindowKey::kEscape);
    EXPECT_FALSE(drawn.visible);
    // Brings the window back first; otherwise the check after the close request would pass on a
    // window that was already hidden.
    tray.callback(kMsgLeftButtonDoubleClick);
    window.OnCloseRequest();
    EXPECT_FALSE(drawn.visible);
}

TEST_F(MainWindowTest, TrayMenuShowsTheThreeTextsAndItsCommandsAct) {
    Build();
    window.HideToTray();
    // The choice is set before the click, because the fake menu returns it as soon as the callback
    // opens the menu.
    tray.menu_choice = kCommandOpen;
    tray.callback(kMsgRightButtonUp);
    ASSERT_EQ(tray.menus.size(), 1u);
    EXPECT_EQ(tray.menus[0].open, u"Open");
    EXPECT_EQ(tray.menus[0].about, u"About");
    EXPECT_EQ(tray.menus[0].exit, u"Exit");
    EXPECT_TRUE(drawn.visible);
    EXPECT_FALSE(tray.shown);

    tray.menu_choice = kCommandAbout;
    tray.callback(kMsgRightButtonUp);
    ASSERT_EQ(about.shown.size(), 1u);
    EXPECT_EQ(about.shown[0].caption, u"About");
    // Put together from two language texts, "Version" and "for PC", with the program's version
    // number and build between them.
    EXPECT_EQ(about.shown[0].version_line, u"Version : 3.0.0 Build 88 for PC");
    EXPECT_EQ(about.shown[0].site_address, u"https://site.example");

    // Open took the icon away, so it is put back here; only then does its absence after Exit show
    // that Exit removed it.
    window.HideToTray();
    tray.menu_choice = kCommandExit;
    tray.callback(kMsgRightButtonUp);
    EXPECT_EQ(quit_requests, 1);
    EXPECT_FALSE(tray.shown);
    // A menu closed without a choice does nothing.
    tray.menu_choice = 0;
    tray.callback(kMsgRightButtonUp);
    EXPECT_EQ(quit_requests, 1);
}

// An empty "opened" means the click must open nothing. The table pairs the mail and site ids with
// both a matching and a foreign target, and its last row shows that a configured address is
// refused too when it comes from an unknown id.
TEST(AboutLinksTest, MailAndSiteOpenOnlyTheirConfiguredTargets) {
    struct Case {
        int id;
        std::u16string clicked, opened;
    };
    const Case cases[] = {
        {kAboutMailLink, u"mailto:me@site.example", u"mailto:me@site.example"},
        {kAboutMailLink, u"mailto:other@evil.example", u""},
        {kAboutSiteLink, u"https://site.example", u"https://site.example"},
        {kAboutSiteLink, u"https://evil.example", u""},
        {kAboutWeiboLink, u"https://weibo.example/q", u"https://weibo.example/q"},
        {kAboutTwitterLink, u"https://twitter.example/q", u"https://twitter.example/q"},
        {1034, u"https://site.example", u""},
    };
    for (const Case& c : cases) {
        // The id is added to the message to tell which row of the table failed.
        EXPECT_EQ(AboutLinkToOpen(c.id, c.clicked, kAddresses), c.opened) << c.id;
    }
}

TEST_F(MainWindowTest, ButtonsOpenHelpAndTheEmulatorFolderAndCallTheDialogs) {
    Build();
    int settings = 0, usb = 0, wifi = 0;
    // The actions go by position: settings, install over USB, install over Wi-Fi, and a fourth
    // that this test leaves empty.
    window.SetActions({[&] { ++settings; }, [&] { ++usb; }, [&] { ++wifi; }, [] {}});
    Click(window.ControlRect(kCtlHelpButton));
    ASSERT_EQ(opener.addresses.size(), 1u);
    // The help host from kAddresses followed by the fixed path that MakerAddresses::HelpPage adds.
    EXPECT_EQ(opener.addresses[0], u"https://help.example/misc.php?mod=faq");
    Click(window.ControlRect(kCtlEmulatorButton));
    ASSERT_EQ(opener.folders.size(), 1u);
    // The folder is looked for under the program directory, which Build set to the test's
    // temporary folder.
    EXPECT_EQ(opener.folders[0], directory / "XBOX 360 Controller emulator");
    EXPECT_EQ(messages.Messages().back(), u"Copy the emulator");
    Click(window.ControlRect(kCtlSettingsButton));
    Click(window.ControlRect(kCtlInstallUsbButton));
    Click(window.ControlRect(kCtlInstallWifiButton));
    EXPECT_EQ(settings + usb + wifi, 3);
    // F1 opens the home page.
    window.OnKey(WindowKey::kHelp);
    EXPECT_EQ(opener.addresses.back(), u"https://site.example");
}

TEST_F(MainWindowTest, InstallOverUsbDoesNotOpenTwice) {
    Build();
    int opened = 0;
    const RectF usb = window.ControlRect(kCtlInstallUsbButton);
    // The dialog is modal: a click that reaches the window while it is open does nothing.
    window.SetActions({[] {},
                       [&] {
                           ++opened;
                           // Clicks the same button from inside its own action, as if the dialog
                           // were still open. If the window let this through, the action would
                           // call itself without end.
                           Click(usb);
                       },
                       [] {}, [] {}});
    Click(usb);
    EXPECT_EQ(opened, 1);
}

TEST_F(MainWindowTest, MouseLeaveReturnsAHoveredButtonToNormalAndRepaints) {
    Build();
    const RectF help = window.ControlRect(kCtlHelpButton);
    // Five pixels inside the corner is enough to hover. The window must then ask to be told when
    // the mouse leaves, or the button would stay in its hover picture.
    window.OnMouseMessage(kMsgMouseMove, static_cast<int>(help.x + 5),
                          static_cast<int>(help.y + 5));
    EXPECT_EQ(drawn.leave_requests, 1);
    const int repaints = drawn.Repaints();
    window.OnMouseLeave();
    EXPECT_EQ(drawn.Repaints(), repaints + 1);
    window.OnMouseLeave();  // nothing changed: no repaint
    EXPECT_EQ(drawn.Repaints(), repaints + 1);
}

TEST_F(MainWindowTest, MinimisedStartTriesTheTrayTenTimesASecondApart) {
    Build();
    // Two refusals, then success: three attempts with a 1000 ms wait after each of the first two.
    // The fake records the delays instead of waiting.
    tray.refusals = 2;
    window.ShowAtStart(true);
    drawn.RunTasks();
    EXPECT_EQ(tray.add_attempts, 3);
    EXPECT_EQ(drawn.delays, (std::vector<int>{1000, 1000}));
    EXPECT_FALSE(drawn.visible);
    EXPECT_TRUE(tray.shown);

    // Without any tray: ten attempts, then the window is shown rather than lost.
    MainWindow other(MainWindowPorts{drawn, tray, pictures, messages, about, opener}, language,
                     kAddresses, [] {});
    other.Build({});
    // The first half left the icon shown and its attempts counted; both are reset so that the
    // second half starts from nothing.
    tray.DeleteIcon();
    // More refusals than the ten attempts, so that none of them can succeed.
    tray.refusals = 100;
    tray.add_attempts = 0;
    other.ShowAtStart(true);
    drawn.RunTasks();
    EXPECT_EQ(tray.add_attempts, 10);
    // The fake window was hidden at the end of the first half, so being visible now is the second
    // window's doing.
    EXPECT_TRUE(drawn.visible);
}

TEST_F(MainWindowTest, ShowUpSignalFromAnotherThreadBringsTheWindowToTheFront) {
    Build();
    window.HideToTray();
    std::thread waiter([&] { window.OnShowUpSignal(); });
    // After the join the signal has surely been handled on its thread, so the next check cannot
    // pass merely because the thread was late.
    waiter.join();
    EXPECT_FALSE(drawn.visible);  // nothing happens off the UI thread
    // Exactly one task was queued by the signal, and running it here plays the part of the UI
    // thread.
    EXPECT_EQ(drawn.RunTasks(), 1);
    EXPECT_TRUE(drawn.visible);
    EXPECT_EQ(drawn.brought_to_front, 1);
    EXPECT_FALSE(tray.shown);
}

// The choice goes by the whole language id, not by its primary language: 0x0C04 shares the primary
// language 0x04 with the Chinese ids above it, yet gets the English title.
TEST(MainWindowTitleTest, TitleAndBackgroundFollowTheLanguage) {
    EXPECT_EQ(MainWindowTitle(0x0804), u"Quivan主机端");
    EXPECT_EQ(MainWindowTitle(0x0404), u"Quivan主機端");
    EXPECT_EQ(MainWindowTitle(0x7C04), u"Quivan主機端");
    EXPECT_EQ(MainWindowTitle(0x0C04), u"Quivan Host");
    EXPECT_EQ(MainWindowBackground(0x0804), kPngBackgroundSimplifiedChinese);
    EXPECT_EQ(MainWindowBackground(0x7C04), kPngBackgroundTraditionalChinese);
    EXPECT_EQ(MainWindowBackground(0x0409), kPngBackgroundEnglish);
}

}  // namespace
}  // namespace quivan
