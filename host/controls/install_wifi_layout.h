// The layout rules of the install-over-Wi-Fi dialog: its size, the close button and the
// information line, one row per local address (its download address as text, its QR code left
// of it), the height the rows need and how the close button moves down and grows with it; and
// the addresses taken from the transport's address listing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.h"

namespace quivan {

constexpr int kWifiDialogWidth = 607;
constexpr int kWifiDialogHeight = 217;

// Control ids, which are also their places in the control list: the close button, the
// information line, then the address rows.
constexpr uint32_t kWifiCloseButton = 0;
constexpr uint32_t kWifiInformation = 1;
constexpr uint32_t kWifiFirstRow = 2;

constexpr uint32_t kWifiInformationColour = 0xFF1FEAF9;
constexpr uint32_t kWifiRowColour = 0xFF29D708;
constexpr int kWifiButtonFontPixels = 16;
constexpr int kWifiInformationFontPixels = 14;
constexpr int kWifiRowFontPixels = 18;

constexpr RectF kWifiCloseButtonPicture{458, 178, 148, 36};
constexpr RectF kWifiCloseButtonText{458, 188, 148, 36};
// The information line and the rows end 10 pixels short of the window's right edge.
constexpr RectF kWifiInformationRect{10, 20, 587, 36};

// Row index (from 0) to its text box, (135, 60 + 110 x index, 462, 96); its 104 x 104 QR code
// is drawn left of the box at x 21, centred on it vertically.
RectF WifiRowRect(size_t index);
uint32_t WifiRowId(size_t index);
// 60 + 110 x rows: where the last row ends.
int WifiRequiredHeight(size_t rows);

// The window's height and the close button's picture rectangle once the rows need
// `required` pixels: a window lower than that grows to it, and the button moves down and
// grows taller by the same ratio (its x and width stay); a window high enough stays as it is.
struct WifiGrowth {
    int height = kWifiDialogHeight;
    RectF button = kWifiCloseButtonPicture;
};
WifiGrowth GrowForRows(int height, int required, const RectF& button);

// The dotted addresses of a local address listing, in order: for each line, the text between
// " : " and the line feed that follows it (at most 15 characters). The walk stops at the first
// " : " without a line feed after it, or when none is left.
std::vector<std::u16string> AddressesOfListing(std::u16string_view listing);

// "http://<address>:<port>/QuivanPortable.apk".
std::u16string DownloadAddress(std::u16string_view address, uint16_t port);

}  // namespace quivan
