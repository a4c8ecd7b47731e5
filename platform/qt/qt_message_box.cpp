#include "platform/qt/qt_message_box.h"

#include <QMessageBox>
#include <QPushButton>

#include "base/log.h"
#include "base/utf16.h"

namespace quivan {

namespace {
QString ToQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

void QtMessageBox::ShowMessage(const std::u16string& text, MessageIcon icon) {
    Log("message box: %s", Utf16ToUtf8(text).c_str());
    const std::u16string caption = caption_;
    calls_.RunAndWait([text, icon, caption] {
        QMessageBox box(icon == MessageIcon::kError     ? QMessageBox::Critical
                        : icon == MessageIcon::kWarning ? QMessageBox::Warning
                                                        : QMessageBox::Information,
                        ToQString(caption), ToQString(text), QMessageBox::Ok);
        box.exec();
    });
}

bool QtQuestion::AskYesNo(const std::u16string& title, const std::u16string& message,
                          const std::u16string& yes, const std::u16string& no) {
    bool answer = false;
    auto result = std::make_shared<bool>(false);
    const bool asked = calls_.RunAndWait([=, this] {
        if (popup_) {
            *result = popup_({title, message, yes, no});
            return;
        }
        QMessageBox box(QMessageBox::Question, ToQString(title), ToQString(message));
        QPushButton* yes_button = box.addButton(ToQString(yes), QMessageBox::YesRole);
        box.addButton(ToQString(no), QMessageBox::NoRole);
        box.exec();
        *result = box.clickedButton() == yes_button;
    });
    answer = asked && *result;
    return answer;
}

}  // namespace quivan
