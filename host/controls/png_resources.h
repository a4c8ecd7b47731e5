// The PNG pictures of the drawn windows by resource id, and the files beside the program
// that hold them (res/NAME.png).
#pragma once

#include <string_view>

namespace quivan {

enum PngResource : int {
    kPngIcon = 128,
    kPngBackgroundEnglish = 144,
    kPngCloseButtonPressed = 151,
    kPngConfirmCancelPressed = 171,
    kPngConfirmCancelHover = 172,
    kPngConfirmCancelNormal = 173,
    kPngConfirmOkPressed = 174,
    kPngConfirmOkHover = 175,
    kPngConfirmOkNormal = 176,
    kPngConfirmBackground = 177,
    kPngCloseButtonHover = 152,
    kPngCloseButtonNormal = 153,
    kPngWideButtonPressed = 161,
    kPngWifiBackground = 166,
    kPngWifiClosePressed = 167,
    kPngWifiCloseHover = 168,
    kPngWifiCloseNormal = 169,
    kPngWideButtonHover = 162,
    kPngWideButtonNormal = 163,
    kPngBackgroundSimplifiedChinese = 178,
    kPngBackgroundTraditionalChinese = 179,
    kPngButtonPressed = 180,
    kPngButtonHover = 181,
    kPngButtonNormal = 182,
};

// The file name (without folder and ".png") of a resource id; empty for an unknown id.
std::string_view PngResourceName(int resource_id);

}  // namespace quivan
