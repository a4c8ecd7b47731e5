/*
 * Computes where the dialog's rows and close button go and turns the address listing into download
 * addresses. The functions keep no state; row positions and the window's growth both rest on
 * WifiRequiredHeight, so they cannot drift apart.
 */
#include "host/controls/install_wifi_layout.h"

#include <algorithm>

namespace quivan {

namespace {
constexpr float kRowLeft = 135;
constexpr float kRowWidth = 462;
constexpr float kRowHeight = 96;
constexpr int kFirstRowTop = 60;
// Row height 96 plus a gap of 14.
constexpr int kRowPitch = 110;
constexpr size_t kLongestAddress = 15;  // "255.255.255.255"
}  // namespace

RectF WifiRowRect(size_t index) {
    return {kRowLeft, static_cast<float>(WifiRequiredHeight(index)), kRowWidth, kRowHeight};
}

uint32_t WifiRowId(size_t index) {
    return kWifiFirstRow + static_cast<uint32_t>(index);
}

int WifiRequiredHeight(size_t rows) {
    return kFirstRowTop + kRowPitch * static_cast<int>(rows);
}

WifiGrowth GrowForRows(int height, int required, const RectF& button) {
    // The first test also keeps the division below from a zero height.
    if (height <= 0 || height >= required)
        return {height, button};
    const double ratio = static_cast<double>(required) / height;
    return {required,
            {button.x, static_cast<float>(button.y * ratio), button.w,
             static_cast<float>(button.h * ratio)}};
}

std::vector<std::u16string> AddressesOfListing(std::u16string_view listing) {
    std::vector<std::u16string> addresses;
    size_t at = 0;
    for (;;) {
        const size_t separator = listing.find(u" : ", at);
        if (separator == std::u16string_view::npos)
            break;
        const size_t start = separator + 3;
        const size_t end = listing.find(u'\n', start);
        // A line still without its line feed may hold a cut-off address, so it is not taken.
        if (end == std::u16string_view::npos)
            break;
        addresses.emplace_back(listing.substr(start, std::min(end - start, kLongestAddress)));
        // Going on after the line feed means a second " : " within the same line is not taken as
        // another address.
        at = end + 1;
    }
    return addresses;
}

std::u16string DownloadAddress(std::u16string_view address, uint16_t port) {
    std::u16string text = u"http://";
    text += address;
    text += u":";
    // Decimal digits are ASCII, so each widens to the same UTF-16 character.
    for (char digit : std::to_string(port))
        text += static_cast<char16_t>(digit);
    text += u"/QuivanPortable.apk";
    return text;
}

}  // namespace quivan
