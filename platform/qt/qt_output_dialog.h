// OutputDialogPort on Qt Widgets: a QDialog of 239 x 76 dialog units holding one read-only
// QPlainTextEdit at (7, 7) of 225 x 62 units with a vertical scroll bar, modal to the window it
// is centred on.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/output_dialog.h"

namespace quivan {

class QtOutputDialog : public OutputDialogPort {
public:
    // parent: the window the dialog is centred on and blocks (may be null).
    explicit QtOutputDialog(QWidget* parent = nullptr) : parent_(parent) {}
    void RunModal(const std::u16string& caption, OutputDialogContent& content) override;
    void SetText(const std::u16string& text) override;
    void EndModal() override;

private:
    QWidget* parent_;
    QPointer<QWidget> running_;  // the dialog that is up; UI thread only
};

// Builds the dialog without running it (rendering tests grab it); owned by the caller. text
// is what its box shows.
QWidget* CreateOutputDialogWidget(const std::u16string& caption, const std::u16string& text,
                                  OutputDialogContent& content, QWidget* parent);

}  // namespace quivan
