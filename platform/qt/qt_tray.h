// TrayPort over QSystemTrayIcon. Where the desktop has no notification area the icon is
// refused, and the window stays shown.
#pragma once

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

#include "platform/tray.h"

namespace quivan {

class QtTray : public TrayPort {
public:
    QtTray();
    void SetIcon(const QIcon& icon) { icon_.setIcon(icon); }

    void SetCallback(std::function<void(uint32_t mouse_message)> callback) override {
        callback_ = std::move(callback);
    }
    void SetToolTip(const std::u16string& tip) override;
    bool AddIcon() override;
    void DeleteIcon() override;
    bool IconShown() const override { return icon_.isVisible(); }
    int ShowMenu(const TrayMenuTexts& texts) override;

private:
    QSystemTrayIcon icon_;
    QMenu menu_;
    QAction* open_ = nullptr;
    QAction* about_ = nullptr;
    QAction* exit_ = nullptr;
    std::function<void(uint32_t)> callback_;
};

}  // namespace quivan
