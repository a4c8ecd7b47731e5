// The main window drawn through the Qt canvas (offscreen platform) for each language, from
// fixed facts, compared with the committed pictures in testdata/ within a small tolerance;
// every text drawn must fit its box and the window, as laid out before clipping.
// QUIVAN_WRITE_REFERENCE_PICTURES=1 writes the pictures of this run as the new references;
// every run leaves its pictures in the build's test-output/main_window folder.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "host/connection/fake_links.h"
#include "host/controls/png_resources.h"
#include "host/controls/text_fit_canvas.h"
#include "host/dispatch/command_dispatcher.h"
#include "host/shell/main_window.h"
#include "host/shell/reference_pictures.h"
#include "platform/fake/fake_message_box.h"
#include "platform/fake/fake_os_version.h"
#include "platform/fake/fake_system.h"
#include "platform/fake/fake_window_ports.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_picture_source.h"

namespace quivan {
namespace {

const std::filesystem::path kBin = QUIVAN_BIN_DIR;
const std::filesystem::path kReferences = QUIVAN_TESTDATA_DIR;
const std::filesystem::path kOutput = QUIVAN_RENDER_OUTPUT_DIR;

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new testing::OffscreenApplication<QGuiApplication>);

class MainWindowRenderTest : public ::testing::TestWithParam<uint16_t> {
protected:
    void SetUp() override {
        ASSERT_TRUE(language.LoadLanguageFile(kBin, GetParam(), messages));
        system.host_name = "QUIVAN-DESK";
        os_version.record.family = OsFamily::kPosix;
        os_version.record.posix = {u"Debian GNU/Linux 12 (bookworm)", u"6.1.0-18-amd64", u"x86_64",
                                   true};
        window.Build(DescribeThisComputer(system, os_version, GetParam(), false, kBin));
        status.SetView(&window);
        status.SetField(StatusField::kAddressList, u"-wlan0 : 192.168.1.20\n-eth0 : 10.0.0.7\n");
        status.Publish();
    }
    void TearDown() override { status.SetView(nullptr); }

    // Every text drawn fits its box, as the canvas laid it out.
    QImage Render() {
        return RenderToImage(kMainWindowWidth, kMainWindowHeight, [this](Canvas& canvas) {
            TextFitCanvas fit(canvas, kMainWindowWidth, kMainWindowHeight);
            window.Paint(fit);
            EXPECT_GE(fit.Texts(), 20);
            EXPECT_TRUE(fit.Misfits().empty()) << fit.Describe();
        });
    }
    void SendPhoneTexts() {
        PacketQueue queue{8, 1024};
        ManualResetEvent event;
        AdmittedSenders admitted;
        RecordingDatagramSender datagrams;
        ReplyLinks replies{datagrams};
        CommandDispatcher dispatcher{queue, event, admitted, replies, status};
        auto text = [](uint8_t code, const std::string& value) {
            CommandPacket packet;
            packet.bytes[0] = code;
            std::copy(value.begin(), value.end(), packet.bytes.begin() + 1);
            packet.bytes[1023] = 1;
            packet.length = 1024;
            packet.sender = MakeIpv4(192, 168, 1, 33);
            return packet;
        };
        dispatcher.Dispatch(text(0, "Pixel 8"));
        dispatcher.Dispatch(text(1, "Anna's"));
        dispatcher.Dispatch(text(7, "Android 14"));
        dispatcher.Dispatch(text(9, "2.1.0"));
    }

    FakeMessageBox messages;
    LanguageFile language;
    FakeSystem system;
    FakeOsVersion os_version;
    FakeDrawnWindow drawn;
    FakeTray tray;
    QtPictureSource pictures{kBin / "res", [](int id) { return std::string(PngResourceName(id)); }};
    FakeAboutBox about;
    FakeShellOpen opener;
    MainWindow window{MainWindowPorts{drawn, tray, pictures, messages, about, opener}, language,
                      MakerAddresses{}, [] {}};
    StatusModel status;
};

TEST_P(MainWindowRenderTest, LooksLikeItsReference) {
    const QImage picture = Render();
    // Drawn over the whole window, with the window's rounded corners left transparent.
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(356, 300)), 255);
    testing::ExpectLikeReference(picture, testing::LanguagePictureName("main_window", GetParam()),
                                 kReferences, kOutput);
}

TEST_P(MainWindowRenderTest, PhoneTextsAppearAfterItsCommands) {
    const QImage before = Render();
    SendPhoneTexts();
    EXPECT_EQ(window.ControlText(kCtlClientName), u"Anna's Pixel 8");
    EXPECT_EQ(window.ControlText(kCtlClientOs), u"Android 14");
    EXPECT_EQ(window.ControlText(kCtlClientVersion), u"2.1.0");
    const QImage after = Render();
    // Only the phone's panel changed.
    EXPECT_EQ(before.copy(0, 0, 360, 555), after.copy(0, 0, 360, 555));
    EXPECT_NE(before.copy(495, 156, 170, 170), after.copy(495, 156, 170, 170));
    testing::ExpectLikeReference(
        after, testing::LanguagePictureName("main_window_phone", GetParam()), kReferences, kOutput);
}

// On 64-bit Windows the test-mode link is shown, in either of its texts, and the bottom row of
// buttons moves up: every text fits there too, with a Windows description of the system.
TEST_P(MainWindowRenderTest, TextsFitWithTheTestModeLinkShown) {
    for (bool gamepad : {false, true}) {
        SCOPED_TRACE(gamepad ? "switch test mode off" : "switch test mode on");
        MainWindowFacts facts;
        facts.ui_language_id = GetParam();
        facts.host_name = u"QUIVAN-DESK";
        facts.os_description = u"Windows 7 Ultimate Edition Service Pack 1 (build 7601), 64-bit";
        facts.is_64_bit_windows = true;
        facts.gamepad_available = gamepad;
        window.Build(facts);
        ASSERT_TRUE(window.TestModeLinkVisible());
        Render();
        SendPhoneTexts();
        Render();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowRenderTest,
                         ::testing::Values(uint16_t{0x0409}, uint16_t{0x0804}, uint16_t{0x0404}));

}  // namespace
}  // namespace quivan
