// MessageBoxPort and ConfirmationQuestionPort as Qt message boxes, shown on the UI thread for
// callers on any thread. A box asked for from another thread is shown while the caller goes
// on; it blocks no window (unless a modal dialog is open, over which it must be modal to be
// reached). Once the host stops (Cancel), open boxes go and nothing waits for a click.
#pragma once

#include <QObject>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/popup_window.h"
#include "platform/qt/qt_dialog_calls.h"
#include "platform/ui.h"

namespace quivan {

class QtMessageBox : public MessageBoxPort {
public:
    // Made on the UI thread, after the application object.
    QtMessageBox();
    ~QtMessageBox() override;
    QtMessageBox(const QtMessageBox&) = delete;
    QtMessageBox& operator=(const QtMessageBox&) = delete;

    // UI thread, before boxes are asked for.
    void SetCaption(const std::u16string& caption) { caption_ = caption; }

    void ShowMessage(const std::u16string& text, MessageIcon icon) override;
    void ShowMessageThen(const std::u16string& text, MessageIcon icon,
                         std::function<void()> closed) override;
    // On the UI thread: a modal box in a loop of its own. Elsewhere: the caller waits for the
    // box the UI thread shows.
    bool WaitForMessage(const std::u16string& text, MessageIcon icon,
                        std::stop_token stop) override;

    // The host is stopping: open boxes go (their closed callbacks run), waiting callers
    // return, and later boxes are log lines only.
    void Cancel();
    // The boxes open now, for tests.
    int OpenBoxes() const;

private:
    struct Shown;
    std::shared_ptr<Shown> Show(const std::u16string& text, MessageIcon icon,
                                std::function<void()> closed);
    void Open(const std::shared_ptr<Shown>& shown, MessageIcon icon);
    void Finish(const std::shared_ptr<Shown>& shown, bool by_user);
    void TakeAway(const std::shared_ptr<Shown>& shown);
    bool WaitOnUiThread(const std::u16string& text, MessageIcon icon, std::stop_token stop);
    bool OnUiThread() const;

    // Lives on the UI thread: queued calls and the boxes' signals are delivered through it,
    // and dropped once it is gone.
    QObject context_;
    std::u16string caption_ = u"Quivan Host";
    mutable std::mutex lock_;
    std::condition_variable_any changed_;
    bool cancelled_ = false;
    // The open boxes by text (one each); an entry leaves when its box is gone.
    std::map<std::u16string, std::shared_ptr<Shown>> open_;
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
