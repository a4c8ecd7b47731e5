// The confirmation popup and the settings dialog drawn on the offscreen platform for each
// language, compared with the committed pictures in testdata/ within a small tolerance; every
// text of the popup must fit its box and the popup, as laid out before clipping.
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
#include "host/controls/text_fit_canvas.h"
#include "host/shell/reference_pictures.h"
#include "host/shell/settings_dialog_model.h"
#include "platform/fake/fake_message_box.h"
#include "platform/fake/fake_settings_store.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_picture_source.h"
#include "platform/qt/qt_settings_dialog.h"
#include "testing/temp_folder.h"

namespace quivan {
namespace {

const std::filesystem::path kBin = QUIVAN_BIN_DIR;
const std::filesystem::path kReferences = QUIVAN_TESTDATA_DIR;
const std::filesystem::path kOutput = QUIVAN_RENDER_OUTPUT_DIR;

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new testing::OffscreenApplication<QApplication>);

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

    // The popup as drawn; every text it draws fits its box.
    static QImage RenderFitting(CConfirmDlg& dialog) {
        return RenderToImage(kConfirmWidth, kConfirmHeight, [&](Canvas& canvas) {
            TextFitCanvas fit(canvas, kConfirmWidth, kConfirmHeight);
            dialog.Paint(fit);
            EXPECT_EQ(fit.Texts(), 4);
            EXPECT_TRUE(fit.Misfits().empty()) << fit.Describe();
        });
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
    const QImage picture = RenderFitting(dialog);
    // The background's rounded corner stays transparent; its panel is opaque.
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(191, 120)), 255);
    testing::ExpectLikeReference(picture, testing::LanguagePictureName("confirm_popup", GetParam()),
                                 kReferences, kOutput);

    // The second question, whether the phone goes into the allow list, fits too.
    dialog.SetTitle(language.LangText(u"IDS_CONFIRM_ADDTOALLOWLIST_TITLE"));
    dialog.SetMessage(language.LangText(u"IDS_CONFIRM_ADDTOALLOWLIST_MSG1") + u" Pixel 8 " +
                      language.LangText(u"IDS_CONFIRM_ADDTOALLOWLIST_MSG2"));
    RenderFitting(dialog);
}

// The two buttons' pictures overlap by 28 pixels (OK 199-302, Cancel 275-378 of the popup):
// OK's artwork stays within its first 76 columns (199-274), so that Cancel, drawn after it,
// covers none of it; Cancel's takes its whole width.
TEST(ConfirmationButtonPictures, OkIsDrawnWithinTheColumnsCancelLeavesToIt) {
    QtPictureSource pictures{kBin / "res", [](int id) { return std::string(PngResourceName(id)); }};
    auto drawn_columns = [&](int id) {
        auto picture = pictures.LoadPng(id);
        const QImage& image = dynamic_cast<const QtPicture&>(*picture).Image();
        int first = image.width(), last = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) != 0) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        return std::pair{first, last};
    };
    for (int id : {kPngConfirmOkNormal, kPngConfirmOkHover, kPngConfirmOkPressed}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(drawn_columns(id), (std::pair{0, 75}));
    }
    for (int id : {kPngConfirmCancelNormal, kPngConfirmCancelHover, kPngConfirmCancelPressed}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(drawn_columns(id), (std::pair{0, 103}));
    }
}

TEST_P(SettingsRenderTest, SettingsDialogLooksLikeItsReference) {
    const testing::TempFolder folder{"quivan-settings-render"};
    const std::filesystem::path dir = folder.Path();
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
        testing::ExpectLikeReference(picture,
                                     testing::LanguagePictureName("settings_dialog", GetParam()),
                                     kReferences, kOutput);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsRenderTest,
                         ::testing::Values(uint16_t{0x0409}, uint16_t{0x0804}, uint16_t{0x0404}));

}  // namespace
}  // namespace quivan
