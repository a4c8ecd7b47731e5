// PopupWindowPort: a drawn window (see drawn_window.h) that runs modally: shown where the
// caller places it, with its own loop on the UI thread until the content ends it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/drawn_window.h"

namespace quivan {

enum class PopupPlacement {
    // Centred on the owner window (on the screen when the owner is hidden), which takes no
    // input while the popup is up.
    kCentredOnOwner,
    // Above all other windows, centred in the primary screen's work area.
    kTopMostScreenCentre,
};

class PopupWindowPort : public DrawnWindowPort {
public:
    // Shows the window and returns the result given to EndModal once the loop ends (0 when
    // the loop was ended from outside, as when the program quits). UI thread.
    virtual int RunModal(PopupPlacement placement) = 0;
    virtual void EndModal(int result) = 0;
};

class PopupWindowFactory {
public:
    virtual ~PopupWindowFactory() = default;
    virtual std::unique_ptr<PopupWindowPort> CreatePopup() = 0;
};

// A yes/no question's four texts, and the popup that asks it on the UI thread (true: yes).
struct YesNoTexts {
    std::u16string title;
    std::u16string message;
    std::u16string yes;
    std::u16string no;
};
using YesNoPopup = std::function<bool(const YesNoTexts& texts)>;

}  // namespace quivan
