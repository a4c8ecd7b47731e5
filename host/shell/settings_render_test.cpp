// The confirmation popup and the settings dialog drawn on the offscreen platform for each
// language, compared with the committed pictures in testdata/ within a small tolerance.
// QUIVAN_WRITE_REFERENCE_PICTURES=1 writes the pictures of this run as the new references;
// every run leaves its pictures in the build's test-output/settings folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <filesystem>

#include "host/controls/confirm_dialog.h"
#include "host/controls/fake_popup_window.h"
#include "host/controls/png_resources.h"
#include "host/shell/settings_dialog_model.h"
#include "platform/fake/fake_message_box.h"
#include "platform/fake/fake_settings_store.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_picture_source.h"
#include "platform/qt/qt_settings_dialog.h"

namespace quivan {
namespace {

const std::filesystem::path kBin = QUIVAN_BIN_DIR;
const std::filesystem::path kReferences = QUIVAN_TESTDATA_DIR;
const std::filesystem::path kOutput = QUIVAN_RENDER_OUTPUT_DIR;

constexpr double kDifferingShare = 0.0005;
constexpr int kChannelTolerance = 64;

class OffscreenApplication : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "render_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new OffscreenApplication);

double DifferingShare(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    long differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            const int d =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            differing += d > kChannelTolerance;
        }
    }
    return static_cast<double>(differing) / (x.width() * x.height());
}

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
    ASSERT_EQ(picture.size(), expected.size()) << name;
    const double share = DifferingShare(picture, expected);
    EXPECT_LE(share, kDifferingShare)
        << name << " differs from " << reference << " in " << share * 100 << "% of its pixels (see "
        << kOutput / name << ")";
}

AllowListRecord Record(const PhoneId& id, std::u16string_view name) {
    AllowListRecord record;
    record.id = id;
    for (size_t i = 0; i < name.size(); ++i) {
        record.name[2 * i] = static_cast<uint8_t>(name[i] & 0xFF);
        record.name[2 * i + 1] = static_cast<uint8_t>(name[i] >> 8);
    }
    return record;
}

class SettingsRenderTest : public ::testing::TestWithParam<uint16_t> {
protected:
    void SetUp() override { ASSERT_TRUE(language.LoadLanguageFile(kBin, GetParam(), messages)); }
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

    FakeMessageBox messages;
    LanguageFile language;
    QtPictureSource pictures{kBin / "res", [](int id) { return std::string(PngResourceName(id)); }};
};

TEST_P(SettingsRenderTest, ConfirmationPopupLooksLikeItsReference) {
    FakePopupWindow popup;
    CConfirmDlg dialog(popup, pictures, ControlFonts{ChooseUiLanguage(GetParam()), false});
    dialog.SetTitle(language.LangText(u"IDS_CONNECTIONCONFIRM_TITLE"));
    dialog.SetMessage(u"Pixel 8 " + language.LangText(u"IDS_CONNECTIONCONFIRM_MSG"));
    dialog.SetOkText(language.LangText(u"IDS_CONFIRM_YES"));
    dialog.SetCancelText(language.LangText(u"IDS_CONFIRM_NO"));
    const QImage picture =
        RenderToImage(kConfirmWidth, kConfirmHeight, [&](Canvas& canvas) { dialog.Paint(canvas); });
    // The background's rounded corner stays transparent; its panel is opaque.
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(191, 120)), 255);
    ExpectLikeReference(picture, Name("confirm_popup"));
}

TEST_P(SettingsRenderTest, SettingsDialogLooksLikeItsReference) {
    char pattern[] = "/tmp/quivan-settings-render-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    {
        SecurityProfile profile(dir / "profile", messages);
        profile.SetFlag(SecurityProfile::kAllowAny, 0);
        profile.SetFlag(SecurityProfile::kConditional, 1);
        profile.SetAllowList({Record({0x1A, 0, 0, 0, 0x2B, 0, 0, 0}, u"Pixel 8"),
                              Record({1, 2, 3, 4, 5, 6, 7, 8}, u"Galaxy")});
        FakeSettingsStore settings;
        LocalePasswordCodec codec;
        SettingsDialogModel model({profile, settings, messages, codec}, language);
        std::unique_ptr<QWidget> widget(CreateSettingsDialogWidget(model, nullptr));
        const QImage picture = widget->grab().toImage();
        // 221 x 306 dialog units, in pixels of the dialog font.
        EXPECT_EQ(widget->size(),
                  DialogUnitsToPixels(QFontMetrics(widget->font()), 0, 0, 221, 306).size());
        ExpectLikeReference(picture, Name("settings_dialog"));
    }
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsRenderTest,
                         ::testing::Values(uint16_t{0x0409}, uint16_t{0x0804}, uint16_t{0x0404}));

}  // namespace
}  // namespace quivan
