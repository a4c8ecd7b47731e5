/*
 * Runs a fixed-size modal dialog that shows read-only text and closes only when told to. RunModal
 * keeps the dialog on its stack and publishes it in running_ while exec loops; SetText and
 * EndModal post to the UI thread and reach it through that pointer. The person's attempts to close
 * it become OnCloseRequest calls, and the dialog stays up until End sets ending_ and leaves the
 * loop.
 */
#include "platform/qt/qt_output_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include "platform/qt/qt_settings_dialog.h"

namespace quivan {

namespace {

constexpr int kFontPoints = 8;

QString ToQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

class OutputDialogWidget : public QDialog {
public:
    OutputDialogWidget(const std::u16string& caption, OutputDialogContent& content, QWidget* parent)
        : QDialog(parent), content_(content) {
        // The font comes before the metrics, because dialog units scale with it.
        QFont font = QApplication::font();
        font.setPointSize(kFontPoints);
        setFont(font);
        const QFontMetrics metrics(font);
        setWindowTitle(ToQString(caption));
        setFixedSize(DialogUnitsToPixels(metrics, 0, 0, 239, 76).size());
        box_ = new QPlainTextEdit(this);
        box_->setReadOnly(true);
        box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // Leaves 7 units on each side: 239 - (7 + 225) = 7 across and 76 - (7 + 62) = 7 down.
        box_->setGeometry(DialogUnitsToPixels(metrics, 7, 7, 225, 62));
    }

    void ShowText(const QString& text) {
        // Unchanged text is left alone, which keeps the person's selection and scroll position.
        if (box_->toPlainText() == text)
            return;
        box_->setPlainText(text);
        // The caret at the end, scrolled into view.
        QTextCursor cursor = box_->textCursor();
        cursor.movePosition(QTextCursor::End);
        box_->setTextCursor(cursor);
        box_->ensureCursorVisible();
    }
    const QPlainTextEdit& Box() const { return *box_; }

    // Calls done directly, since accept and reject only ask the content. Once ending_ is set, no
    // further requests go out.
    void End() {
        ending_ = true;
        done(0);
    }

    // Every way of closing asks the content, which ends the dialog when it is ready.
    void reject() override { AskToClose(); }
    void accept() override { AskToClose(); }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (ending_) {
            QDialog::closeEvent(event);
            return;
        }
        // Without this the window would close. The content is asked here and not through
        // QDialog::closeEvent, which would call reject.
        event->ignore();
        AskToClose();
    }
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
            case Qt::Key_Escape:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                AskToClose();
                break;
            default:
                QDialog::keyPressEvent(event);
                break;
        }
    }

private:
    void AskToClose() {
        if (!ending_)
            content_.OnCloseRequest();
    }

    OutputDialogContent& content_;
    QPlainTextEdit* box_ = nullptr;
    bool ending_ = false;
};

}  // namespace

// The dialog keeps a reference to content, which must outlive it.
QWidget* CreateOutputDialogWidget(const std::u16string& caption, const std::u16string& text,
                                  OutputDialogContent& content, QWidget* parent) {
    auto* dialog = new OutputDialogWidget(caption, content, parent);
    dialog->ShowText(ToQString(text));
    return dialog;
}

void QtOutputDialog::RunModal(const std::u16string& caption, OutputDialogContent& content) {
    OutputDialogWidget dialog(caption, content, parent_);
    // It blocks the window it stands on, not the popups that come meanwhile.
    dialog.setWindowModality(parent_ ? Qt::WindowModal : Qt::ApplicationModal);
    // Set before exec, since queued calls are delivered inside its loop and look the dialog up
    // here.
    running_ = &dialog;
    dialog.exec();
    running_ = nullptr;
}

// The text is converted on the calling thread, so the queued call owns its copy. Calls from one
// thread arrive in order: text set before EndModal is shown before the dialog ends.
void QtOutputDialog::SetText(const std::u16string& text) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, shown = ToQString(text)] {
            if (auto* dialog = static_cast<OutputDialogWidget*>(running_.data()))
                dialog->ShowText(shown);
        },
        Qt::QueuedConnection);
}

void QtOutputDialog::EndModal() {
    // Queued even on the UI thread, so the content may call this from OnCloseRequest and the
    // dialog ends after that handler has returned.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this] {
            if (auto* dialog = static_cast<OutputDialogWidget*>(running_.data()))
                dialog->End();
        },
        Qt::QueuedConnection);
}

}  // namespace quivan
