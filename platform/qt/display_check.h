// Whether the host can show windows here.
#pragma once

#include <string>

namespace quivan {

// True when windows can be shown: a display to connect to (DISPLAY that opens, or a Wayland
// display), or a Qt platform that needs none (QT_QPA_PLATFORM=offscreen). Otherwise false,
// with the reason.
bool CanShowWindows(std::string& reason);

}  // namespace quivan
