/*
 * Builds the table of controls that gives the main window its boxes, texts, colours and pictures.
 * Small lambdas fill in what a family of controls has in common, so each table entry states only
 * what differs. Whether the test-mode link is visible enters through BottomRowOffset alone, whose
 * result is added to the boxes of the bottom row; the other coordinates are fixed. The result is
 * indexed by control id, so the order of the entries is part of the contract.
 */
#include "host/shell/main_window_layout.h"

#include "host/controls/png_resources.h"

namespace quivan {

// The row's pictures normally span y 449 to 502, while the link's box starts at 481. Raised by 16
// they end at 486, which leaves only a five-pixel overlap between the boxes.
int BottomRowOffset(bool test_mode_link_visible) {
    return test_mode_link_visible ? -16 : 0;
}

// The link's entry is in the array even when the link is hidden, because the array has a fixed
// size; leaving it undrawn is up to the window.
std::array<ControlLayout, kMainWindowControlCount> MainWindowLayout(bool test_mode_link_visible) {
    const float k = static_cast<float>(BottomRowOffset(test_mode_link_visible));
    constexpr auto kNear = TextAlignment::kNear;
    constexpr auto kCentre = TextAlignment::kCentre;
    constexpr auto kFar = TextAlignment::kFar;
    constexpr uint32_t kTitle = 0xFFDDECEC;

    auto label = [](int id, std::u16string_view key, RectF rect, uint32_t argb = kLabelColour) {
        ControlLayout layout;
        layout.id = id;
        layout.key = key;
        layout.argb = argb;
        layout.text_rect = rect;
        return layout;
    };
    // There is no key here: the text depends on the source and is found when the window is built.
    auto value = [](int id, TextSource source, TextAlignment alignment, RectF rect) {
        ControlLayout layout;
        layout.id = id;
        layout.source = source;
        layout.argb = kValueColour;
        layout.alignment = alignment;
        layout.text_rect = rect;
        return layout;
    };
    // The source keeps its default, kLanguage, so the key is looked up in the language file.
    auto button = [](int id, std::u16string_view key, int pixels, RectF picture, RectF text,
                     int normal, int hover, int pressed) {
        ControlLayout layout;
        layout.id = id;
        layout.kind = ControlKind::kButton;
        layout.key = key;
        layout.argb = kTitle;
        layout.font_pixels = pixels;
        layout.alignment = kCentre;
        layout.picture_rect = picture;
        layout.text_rect = text;
        layout.normal_png = normal;
        layout.hover_png = hover;
        layout.pressed_png = pressed;
        return layout;
    };
    // The offset goes into both boxes; added to one alone, it would pull the caption away from its
    // picture. With the link shown and text_y 468, the picture starts at 433 and the text at 452.
    auto row_button = [&](int id, std::u16string_view key, float x, float text_y) {
        return button(id, key, 12, {x, 449 + k, 153, 53}, {x, text_y + k, 153, 53},
                      kPngButtonNormal, kPngButtonHover, kPngButtonPressed);
    };
    auto wide_button = [&](int id, std::u16string_view key, float x) {
        return button(id, key, 13, {x, 512, 279, 16}, {x, 512, 279, 16}, kPngWideButtonNormal,
                      kPngWideButtonHover, kPngWideButtonPressed);
    };

    ControlLayout link;
    link.id = kCtlTestModeLink;
    link.kind = ControlKind::kLink;
    link.source = TextSource::kTestModeLink;
    // This function knows only whether the link is visible, not whether test mode is on, so the
    // entry carries the "off" colour as a starting value.
    link.argb = kTestModeOffColour;
    link.font_style = kFontUnderline;
    link.alignment = kCentre;
    link.text_rect = {33, 481, 630, 33};

    // With kLiteral the key is the text itself, so "IP:" reads the same in each language.
    ControlLayout ip_label = label(24, u"IP:", {38, 288, 138, 236});
    ip_label.source = TextSource::kLiteral;

    // Each entry must stand at the index equal to its id, so a new control belongs at the position
    // of its number, not beside its neighbours on screen.
    return {
        // The close button's text ends at the window's bottom edge, where its picture ends.
        button(kCtlCloseButton, u"IDS_BUTTON_CLOSE", 16, {591, 528, 102, 27}, {590, 532, 102, 23},
               kPngCloseButtonNormal, kPngCloseButtonHover, kPngCloseButtonPressed),
        row_button(kCtlAboutButton, u"IDS_POPUP_ABOUT", 192, 468),
        label(2, u"IDS_SERVER_NAME", {38, 156, 138, 36}),
        value(kCtlAddressList, TextSource::kAddressList, kNear, {132, 288, 202, 206}),
        row_button(kCtlHelpButton, u"IDS_HELP", 525, 468),
        label(5, u"IDS_CLIENT_NAME", {372, 156, 103, 36}),
        label(6, u"IDS_CLIENT_ADDR", {372, 288, 103, 36}),
        label(7, u"IDS_SERVER_OS", {38, 200, 138, 36}),
        label(8, u"IDS_CLIENT_OS", {372, 244, 103, 36}),
        label(9, u"IDS_SERVER_TITLE", {40, 97, 676, 36}, kTitle),
        label(10, u"IDS_CLIENT_TITLE", {393, 97, 276, 36}, kTitle),
        // The settings button's text starts one pixel higher than the others of its row.
        row_button(kCtlSettingsButton, u"IDS_SETTING_TITLE", 29, 467),
        label(12, u"IDS_CLIENT_CLIENTVER", {372, 200, 103, 36}),
        wide_button(kCtlInstallUsbButton, u"IDS_BUTTON_INSTALLCLIENT", 37),
        label(14, u"IDS_SERVER_BTHINFO", {38, 244, 138, 236}),
        wide_button(kCtlInstallWifiButton, u"IDS_BUTTON_INSTALLCLIENT_WIFI", 320),
        link,
        value(kCtlHostName, TextSource::kHostName, kFar, {152, 156, 182, 36}),
        value(kCtlOsDescription, TextSource::kOsDescription, kFar, {152, 200, 182, 36}),
        value(kCtlBluetooth, TextSource::kBluetooth, kFar, {152, 244, 182, 236}),
        value(kCtlClientName, TextSource::kClientField, kNear, {495, 156, 170, 36}),
        value(kCtlClientVersion, TextSource::kClientField, kNear, {495, 200, 170, 36}),
        value(kCtlClientOs, TextSource::kClientField, kNear, {495, 244, 170, 36}),
        value(kCtlClientAddress, TextSource::kClientField, kNear, {495, 288, 170, 36}),
        ip_label,
        row_button(kCtlEmulatorButton, u"IDS_X360CE", 362, 468),
    };
}

}  // namespace quivan
