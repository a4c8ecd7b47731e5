// The main window drawn through the Qt canvas (offscreen platform) for each language, from
// fixed facts, compared with the committed pictures in testdata/ within a small tolerance.
// QUIVAN_WRITE_REFERENCE_PICTURES=1 writes the pictures of this run as the new references;
// every run leaves its pictures in the build's test-output/main_window folder.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "host/connection/fake_links.h"
#include "host/controls/png_resources.h"
#include "host/dispatch/command_dispatcher.h"
#include "host/shell/fake_window_ports.h"
#include "host/shell/main_window.h"
#include "platform/fake/fake_message_box.h"
#include "platform/fake/fake_os_version.h"
#include "platform/fake/fake_system.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_picture_source.h"

namespace quivan {
namespace {

const std::filesystem::path kBin = QUIVAN_BIN_DIR;
const std::filesystem::path kReferences = QUIVAN_TESTDATA_DIR;
const std::filesystem::path kOutput = QUIVAN_RENDER_OUTPUT_DIR;

// Share of pixels allowed to differ by more than kChannelTolerance in some channel (text
// edges may move by a pixel with another version of the font renderer).
constexpr double kDifferingShare = 0.0005;
constexpr int kChannelTolerance = 64;

class OffscreenApplication : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        application_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "render_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> application_;
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new OffscreenApplication);

struct Difference {
    double share = 1;  // of pixels beyond the tolerance
    bool same_size = false;
};

Difference Compare(const QImage& a, const QImage& b) {
    Difference result;
    if (a.size() != b.size())
        return result;
    result.same_size = true;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    long differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            const int d = std::max({std::abs(qRed(p[column]) - qRed(q[column])),
                                    std::abs(qGreen(p[column]) - qGreen(q[column])),
                                    std::abs(qBlue(p[column]) - qBlue(q[column])),
                                    std::abs(qAlpha(p[column]) - qAlpha(q[column]))});
            differing += d > kChannelTolerance;
        }
    }
    result.share = static_cast<double>(differing) / (x.width() * x.height());
    return result;
}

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
        status.RedrawMainWindow();
    }
    void TearDown() override { status.SetView(nullptr); }

    std::string Name(const char* what) const {
        switch (ChooseUiLanguage(GetParam())) {
            case UiLanguage::kSimplifiedChinese:
                return std::string(what) + "_zh_cn.png";
            case UiLanguage::kTraditionalChinese:
                return std::string(what) + "_zh_tw.png";
            case UiLanguage::kEnglish:
                break;
        }
        return std::string(what) + "_en_us.png";
    }

    QImage Render() {
        return RenderToImage(kMainWindowWidth, kMainWindowHeight,
                             [this](Canvas& canvas) { window.Paint(canvas); });
    }

    // Keeps the picture for a person to look at and compares it with its reference.
    void ExpectLikeReference(const QImage& picture, const std::string& name) {
        std::filesystem::create_directories(kOutput);
        ASSERT_TRUE(picture.save(QString::fromStdString((kOutput / name).string()), "PNG"));
        const std::filesystem::path reference = kReferences / name;
        const char* write = std::getenv("QUIVAN_WRITE_REFERENCE_PICTURES");
        if (write && std::string(write) == "1") {
            ASSERT_TRUE(picture.save(QString::fromStdString(reference.string()), "PNG"));
            return;
        }
        QImage expected;
        ASSERT_TRUE(expected.load(QString::fromStdString(reference.string()), "PNG"))
            << reference << " is missing: run with QUIVAN_WRITE_REFERENCE_PICTURES=1";
        const Difference difference = Compare(picture, expected);
        EXPECT_TRUE(difference.same_size);
        EXPECT_LE(difference.share, kDifferingShare)
            << name << " differs from " << reference << " in " << difference.share * 100
            << "% of its pixels"
            << " (see " << kOutput / name << ")";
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
    ExpectLikeReference(picture, Name("main_window"));
}

TEST_P(MainWindowRenderTest, PhoneTextsAppearAfterItsCommands) {
    const QImage before = Render();
    PacketQueue queue{8, 1024, PacketQueue::Layout::kFlat};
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
    EXPECT_EQ(window.ControlText(kCtlClientName), u"Anna's Pixel 8");
    EXPECT_EQ(window.ControlText(kCtlClientOs), u"Android 14");
    EXPECT_EQ(window.ControlText(kCtlClientVersion), u"2.1.0");
    const QImage after = Render();
    // Only the phone's panel changed.
    EXPECT_EQ(before.copy(0, 0, 360, 555), after.copy(0, 0, 360, 555));
    EXPECT_NE(before.copy(495, 156, 170, 170), after.copy(495, 156, 170, 170));
    ExpectLikeReference(after, Name("main_window_phone"));
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowRenderTest,
                         ::testing::Values(uint16_t{0x0409}, uint16_t{0x0804}, uint16_t{0x0404}));

}  // namespace
}  // namespace quivan
