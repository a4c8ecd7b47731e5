// TrayPort: the notification-area icon of the main window and its menu. Its mouse messages
// reach core as the tray callback (kMsgLeftButtonDoubleClick, kMsgRightButtonUp).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quivan {

// Tray menu commands.
constexpr int kCommandExit = 32771;
constexpr int kCommandAbout = 32772;
constexpr int kCommandOpen = 32774;

struct TrayMenuTexts {
    std::u16string open, about, exit;
};

class TrayPort {
public:
    virtual ~TrayPort() = default;
    // UI thread only.
    virtual void SetCallback(std::function<void(uint32_t mouse_message)> callback) = 0;
    virtual void SetToolTip(const std::u16string& tip) = 0;
    // Shows the icon; false when the desktop refused it (no notification area).
    virtual bool AddIcon() = 0;
    // Harmless when no icon is shown.
    virtual void DeleteIcon() = 0;
    virtual bool IconShown() const = 0;
    // Shows Open, About and Exit at the pointer and waits; the chosen command or 0.
    virtual int ShowMenu(const TrayMenuTexts& texts) = 0;
};

}  // namespace quivan
