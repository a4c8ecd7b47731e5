// The layout of the main window: its 26 drawn controls by id, with their kinds, texts,
// colours, fonts, alignments, rectangles and pictures. The four buttons of the bottom row sit
// 16 pixels higher when the test-mode link is shown.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/canvas.h"

namespace quivan {

constexpr int kMainWindowControlCount = 26;
constexpr int kMainWindowWidth = 713;
constexpr int kMainWindowHeight = 555;

// Control ids with an action or a value.
enum MainWindowControl : int {
    kCtlCloseButton = 0,
    kCtlAboutButton = 1,
    kCtlAddressList = 3,
    kCtlHelpButton = 4,
    kCtlSettingsButton = 11,
    kCtlInstallUsbButton = 13,
    kCtlInstallWifiButton = 15,
    kCtlTestModeLink = 16,
    kCtlHostName = 17,
    kCtlOsDescription = 18,
    kCtlBluetooth = 19,
    kCtlClientName = 20,
    kCtlClientVersion = 21,
    kCtlClientOs = 22,
    kCtlClientAddress = 23,
    kCtlEmulatorButton = 25,
};

enum class ControlKind { kStatic, kButton, kLink };

// Where a control's text comes from when the window is built.
enum class TextSource {
    kLanguage,       // the language text of `key`
    kLiteral,        // `key` itself, not translated
    kAddressList,    // the datagram link's local addresses
    kHostName,       // the computer's name
    kOsDescription,  // the one-line system description
    kBluetooth,      // the Bluetooth radio, or the "not supported" text
    kClientField,    // the "not connected" text until a phone says otherwise
    kTestModeLink,   // the switch-on or switch-off text by the gamepad device
};

struct ControlLayout {
    int id = 0;
    ControlKind kind = ControlKind::kStatic;
    TextSource source = TextSource::kLanguage;
    std::u16string_view key;
    uint32_t argb = 0;
    int font_pixels = 12;
    int font_style = kFontRegular;
    TextAlignment alignment = TextAlignment::kNear;
    RectF text_rect;
    // Buttons only.
    RectF picture_rect;
    int normal_png = 0, hover_png = 0, pressed_png = 0;
};

constexpr uint32_t kLabelColour = 0xFF1FEAF9;
constexpr uint32_t kValueColour = 0xFF29D708;
constexpr uint32_t kTestModeOffColour = 0xFFDD2315;  // test mode off: the link offers to turn it on
constexpr uint32_t kTestModeOnColour = 0xFF29D708;

// -16 when the test-mode link is visible, 0 when it is hidden.
int BottomRowOffset(bool test_mode_link_visible);

std::array<ControlLayout, kMainWindowControlCount> MainWindowLayout(bool test_mode_link_visible);

}  // namespace quivan
