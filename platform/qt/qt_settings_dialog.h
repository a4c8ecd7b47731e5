// SettingsDialogPort on Qt Widgets: a modal QDialog laid out from the content's template
// (dialog units turned into pixels by the dialog font's metrics), with a two-column list view
// for the allow list and its context menu.
#pragma once

#include <QWidget>

#include "platform/settings_dialog.h"

namespace quivan {

// The pixel rectangle of a template position for a font: a horizontal dialog unit is a
// quarter of the font's average character width, a vertical one an eighth of its height.
QRect DialogUnitsToPixels(const QFontMetrics& metrics, int x, int y, int width, int height);

class QtSettingsDialog : public SettingsDialogPort {
public:
    // parent: the window the dialog is centred on (may be null).
    explicit QtSettingsDialog(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    bool RunModal(SettingsDialogContent& content) override;

private:
    QWidget* parent_;
};

// Builds the dialog without running it (rendering tests grab it); owned by the caller.
QWidget* CreateSettingsDialogWidget(SettingsDialogContent& content, QWidget* parent);

}  // namespace quivan
