// MessageBoxPort and ConfirmationQuestionPort as Qt message boxes, shown on the UI thread for
// callers on any thread. Once the host stops (Cancel), nothing waits for a click any more.
#pragma once

#include <string>

#include "platform/popup_window.h"
#include "platform/qt/qt_dialog_calls.h"
#include "platform/ui.h"

namespace quivan {

class QtMessageBox : public MessageBoxPort {
public:
    void SetCaption(const std::u16string& caption) { caption_ = caption; }
    void ShowMessage(const std::u16string& text, MessageIcon icon) override;
    void Cancel() { calls_.Cancel(); }

private:
    QtDialogCalls calls_;
    std::u16string caption_ = u"Quivan Host";
};

class QtQuestion : public ConfirmationQuestionPort {
public:
    bool AskYesNo(const std::u16string& title, const std::u16string& message,
                  const std::u16string& yes, const std::u16string& no) override;
    void CancelQuestions() override { calls_.Cancel(); }
    // The popup that asks in place of the Qt box (none: the box); set and used on the UI
    // thread.
    void SetPopup(YesNoPopup popup) { popup_ = std::move(popup); }

private:
    QtDialogCalls calls_;
    YesNoPopup popup_;
};

}  // namespace quivan
