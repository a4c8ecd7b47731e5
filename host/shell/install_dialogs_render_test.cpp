// The install dialogs drawn on the offscreen platform for each language, compared with the
// committed pictures in testdata/ within a small tolerance: the Wi-Fi popup with two address
// rows and their QR codes from the real qrforge library, every text fitting its box and the
// popup; and the USB dialog with adb's output and the dialog's own lines in its box, which
// wraps them all. QUIVAN_WRITE_REFERENCE_PICTURES=1 writes the pictures of this run as the
// new references; every run leaves its pictures in the build's test-output/install folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWidget>
#include <filesystem>

#include "base/shared_library.h"
#include "host/controls/fake_popup_window.h"
#include "host/controls/install_wifi_dialog.h"
#include "host/controls/png_resources.h"
#include "host/controls/qrforge_library.h"
#include "host/controls/text_fit_canvas.h"
#include "host/shell/reference_pictures.h"
#include "platform/fake/fake_message_box.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_output_dialog.h"
#include "platform/qt/qt_picture_source.h"
#include "platform/qt/qt_settings_dialog.h"
#include "testing/eventually.h"

namespace quivan {
namespace {

const std::filesystem::path kBin = QUIVAN_BIN_DIR;
const std::filesystem::path kReferences = QUIVAN_TESTDATA_DIR;
const std::filesystem::path kOutput = QUIVAN_RENDER_OUTPUT_DIR;

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new testing::OffscreenApplication<QApplication>);

// A package server that is bound on 8451 without a socket.
class PortOnlyServer : public PackageServerLibrary {
public:
    bool Load() override { return true; }
    uint16_t Init(uint16_t) override { return 8451; }
    void Start() override { started = true; }
    void Shutdown() override {}
    void Unload() override {}
    std::atomic<bool> started{false};
};

struct NoContent : OutputDialogContent {
    void OnCloseRequest() override {}
};

class InstallDialogsRenderTest : public ::testing::TestWithParam<uint16_t> {
protected:
    void SetUp() override { ASSERT_TRUE(language.LoadLanguageFile(kBin, GetParam(), messages)); }

    FakeMessageBox messages;
    LanguageFile language;
    QtPictureSource pictures{kBin / "res", [](int id) { return std::string(PngResourceName(id)); }};
};

TEST_P(InstallDialogsRenderTest, WifiPopupWithTwoAddressesLooksLikeItsReference) {
    FakePopupWindow popup;
    PortOnlyServer server;
    QrforgeLibrary qr_codes(kBin / "qrforge.so");
    CInstallviawifiDlg dialog(
        {popup, pictures, server, qr_codes,
         [] { return std::u16string(u"-Ethernet : 192.168.100.200\n-Wi-Fi : 10.0.0.5\n"); }, 8451},
        language, ControlFonts{ChooseUiLanguage(GetParam()), false});
    popup.script = [&](DrawnWindowContent& content) {
        ASSERT_TRUE(testing::Eventually([&] { return server.started.load(); }));
        popup.window.RunTasks();
        ASSERT_EQ(popup.window.height, 280);
        ASSERT_EQ(dialog.ControlCount(), 4u);
        const QImage picture = RenderToImage(kWifiDialogWidth, 280, [&](Canvas& canvas) {
            TextFitCanvas fit(canvas, kWifiDialogWidth, 280);
            content.Paint(fit);
            EXPECT_EQ(fit.Texts(), 4);
            EXPECT_TRUE(fit.Misfits().empty()) << fit.Describe();
        });
        // The rounded corner stays transparent; the panel and the QR codes' white are opaque.
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
        EXPECT_EQ(picture.pixel(21, 56), qRgb(255, 255, 255));
        testing::ExpectLikeReference(picture,
                                     testing::LanguagePictureName("install_wifi", GetParam()),
                                     kReferences, kOutput);
        content.OnCloseRequest();
    };
    dialog.RunModal();
}

TEST_P(InstallDialogsRenderTest, UsbDialogLooksLikeItsReference) {
    NoContent content;
    const std::u16string text =
        language.LangText(u"IDS_INSTALLCLIENT_ADB_USED") +
        u" /usr/lib/android-sdk/platform-tools/adb\n* daemon not running; starting now at "
        u"tcp:5037\n* daemon started successfully\nPerforming Streamed Install\nadb: error: "
        u"failed to get feature set: no devices/emulators found\n" +
        language.LangText(u"IDS_INSTALLCLIENT_SERVER_RUNNING") + u" 5037\n";
    std::unique_ptr<QWidget> widget(CreateOutputDialogWidget(
        language.LangText(u"IDS_INSTALLCLIENT_TITLE"), text, content, nullptr));
    widget->show();
    QCoreApplication::processEvents();
    // 239 x 76 dialog units, in pixels of the dialog font; every line wraps in the box.
    EXPECT_EQ(widget->size(),
              DialogUnitsToPixels(QFontMetrics(widget->font()), 0, 0, 239, 76).size());
    auto* box = widget->findChild<QPlainTextEdit*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(box->verticalScrollBar()->maximum(), 0);  // more than the box shows: scrolled
    EXPECT_EQ(box->verticalScrollBar()->value(), box->verticalScrollBar()->maximum());
    testing::ExpectLikeReference(widget->grab().toImage(),
                                 testing::LanguagePictureName("install_usb", GetParam()),
                                 kReferences, kOutput);
}

INSTANTIATE_TEST_SUITE_P(Languages, InstallDialogsRenderTest,
                         ::testing::Values(uint16_t{0x0409}, uint16_t{0x0804}, uint16_t{0x0404}));

}  // namespace
}  // namespace quivan
