/*
 * Maps a picture's resource id to the base name of its PNG file through one switch; 166, for
 * example, gives "wifi_background", held in res/wifi_background.png.
 */
#include "host/controls/png_resources.h"

namespace quivan {

// The names are string literals, so the returned view stays valid for the whole run and the caller
// frees nothing.
std::string_view PngResourceName(int resource_id) {
    // The id is a plain int, not the enum, so a compiler will not warn about an enumerator without
    // a case. A new picture needs its case here as well as its value in the header.
    switch (resource_id) {
        case kPngIcon:
            return "icon";
        case kPngBackgroundEnglish:
            return "background_en_us";
        case kPngBackgroundSimplifiedChinese:
            return "background_zh_cn";
        case kPngBackgroundTraditionalChinese:
            return "background_zh_tw";
        case kPngCloseButtonNormal:
            return "close_normal";
        case kPngCloseButtonHover:
            return "close_hover";
        case kPngCloseButtonPressed:
            return "close_pressed";
        case kPngWideButtonNormal:
            return "wide_normal";
        case kPngWideButtonHover:
            return "wide_hover";
        case kPngWideButtonPressed:
            return "wide_pressed";
        case kPngButtonNormal:
            return "button_normal";
        case kPngButtonHover:
            return "button_hover";
        case kPngButtonPressed:
            return "button_pressed";
        case kPngWifiBackground:
            return "wifi_background";
        case kPngWifiCloseNormal:
            return "wifi_close_normal";
        case kPngWifiCloseHover:
            return "wifi_close_hover";
        case kPngWifiClosePressed:
            return "wifi_close_pressed";
        case kPngConfirmBackground:
            return "confirm_background";
        case kPngConfirmOkNormal:
            return "confirm_ok_normal";
        case kPngConfirmOkHover:
            return "confirm_ok_hover";
        case kPngConfirmOkPressed:
            return "confirm_ok_pressed";
        case kPngConfirmCancelNormal:
            return "confirm_cancel_normal";
        case kPngConfirmCancelHover:
            return "confirm_cancel_hover";
        case kPngConfirmCancelPressed:
            return "confirm_cancel_pressed";
        // An empty view tells the caller that the id has no file.
        default:
            return {};
    }
}

}  // namespace quivan
