/*
 * Shows message boxes and yes/no questions on the UI thread, whichever thread asks. Show records a
 * box in open_ under lock_, then Open builds it, directly or through a call queued to context_. A
 * click and a stop both lead to Finish, which marks the record done, drops it from open_, wakes
 * waiting threads and runs the callbacks. A wait made on the UI thread runs a nested event loop
 * instead, because blocking that thread would keep the box from being painted or clicked.
 */
#include "platform/qt/qt_message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <vector>

#include "base/log.h"
#include "base/utf16.h"

namespace quivan {

namespace {

QString ToQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::kError:
            return QMessageBox::Critical;
        case MessageIcon::kWarning:
            return QMessageBox::Warning;
        case MessageIcon::kInformation:
            break;
    }
    // kInformation breaks out of the switch to here, and a value outside the enum would land here
    // too.
    return QMessageBox::Information;
}

}  // namespace

// One open box and what waits for it to go.
struct QtMessageBox::Shown {
    // Also the key in open_, by which Finish finds the entry again.
    std::u16string text;
    std::vector<std::function<void()>> closed;  // guarded by the port's lock
    // Set once, by Finish; WaitForMessage sleeps until it is true.
    bool done = false;                          // likewise
    // Means something only once done is true.
    bool by_user = false;                       // likewise
    // Becomes null by itself when the box is deleted, and stays null if Open gave up before making
    // one.
    QPointer<QMessageBox> box;                  // UI thread only
};

QtMessageBox::QtMessageBox() = default;

QtMessageBox::~QtMessageBox() {
    Cancel();
}

bool QtMessageBox::OnUiThread() const {
    QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

void QtMessageBox::ShowMessage(const std::u16string& text, MessageIcon icon) {
    Show(text, icon, nullptr);
}

void QtMessageBox::ShowMessageThen(const std::u16string& text, MessageIcon icon,
                                   std::function<void()> closed) {
    Show(text, icon, std::move(closed));
}

// Returns the record for this text, new or already open, or null after Cancel or without an
// application object.
std::shared_ptr<QtMessageBox::Shown> QtMessageBox::Show(const std::u16string& text,
                                                        MessageIcon icon,
                                                        std::function<void()> closed) {
    std::shared_ptr<Shown> shown;
    bool fresh = false;
    {
        std::lock_guard lock(lock_);
        if (cancelled_ || !QCoreApplication::instance()) {
            shown = nullptr;
        } else if (auto found = open_.find(text); found != open_.end()) {
            // A repeat joins the open box and its icon is ignored: a warning and then an error
            // with one text give a single warning box, and both callbacks run when it closes.
            shown = found->second;
            if (closed)
                shown->closed.push_back(std::move(closed));
        } else {
            shown = std::make_shared<Shown>();
            shown->text = text;
            if (closed)
                shown->closed.push_back(std::move(closed));
            // Entered under the same lock as the lookup, so two threads asking at once cannot both
            // make a box.
            open_.emplace(text, shown);
            fresh = true;
        }
    }
    const std::string line = Utf16ToUtf8(text);
    if (!shown) {
        Log("message box not shown (the host is stopping): %s", line.c_str());
        // Runs on the caller's thread, outside the lock. The callback is still intact here, as it
        // is moved from only where a record exists.
        if (closed)
            closed();
        return nullptr;
    }
    if (!fresh) {
        Log("message box already shown: %s", line.c_str());
        return shown;
    }
    Log("message box: %s", line.c_str());
    if (OnUiThread()) {
        Open(shown, icon);
    } else {
        QMetaObject::invokeMethod(
            &context_, [this, shown, icon] { Open(shown, icon); }, Qt::QueuedConnection);
    }
    return shown;
}

void QtMessageBox::Open(const std::shared_ptr<Shown>& shown, MessageIcon icon) {
    {
        // Finish may have run between the queuing in Show and this call.
        std::lock_guard lock(lock_);
        if (shown->done)
            return;  // given up before the UI thread came to it
    }
    auto* box = new QMessageBox(BoxIcon(icon), ToQString(caption_), ToQString(shown->text),
                                QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A window blocked by an open modal dialog cannot be clicked: over one, the box is modal
    // too; otherwise it blocks no window.
    box->setWindowModality(QApplication::activeModalWidget() ? Qt::ApplicationModal : Qt::NonModal);
    QObject::connect(box, &QDialog::finished, &context_, [this, shown] { Finish(shown, true); });
    shown->box = box;
    box->show();
}

// The first call for a record decides by_user; later ones return at the done check.
void QtMessageBox::Finish(const std::shared_ptr<Shown>& shown, bool by_user) {
    std::vector<std::function<void()>> closed;
    {
        std::lock_guard lock(lock_);
        if (shown->done)
            return;
        shown->done = true;
        shown->by_user = by_user;
        // Taken out so that they run without lock_: a callback that shows another box locks it
        // again, and the mutex is not recursive.
        closed.swap(shown->closed);
        if (auto found = open_.find(shown->text); found != open_.end() && found->second == shown)
            open_.erase(found);
    }
    changed_.notify_all();
    // A box the person closed deletes itself through WA_DeleteOnClose, so only the other case
    // needs removal.
    if (!by_user)
        TakeAway(shown);
    for (auto& callback : closed)
        callback();
}

void QtMessageBox::TakeAway(const std::shared_ptr<Shown>& shown) {
    auto remove = [this, shown] {
        if (QMessageBox* box = shown->box.data()) {
            // Cut off first, so that nothing the box emits while it goes reaches Finish.
            QObject::disconnect(box, nullptr, &context_, nullptr);
            delete box;
        }
    };
    if (OnUiThread()) {
        remove();
    } else {
        QMetaObject::invokeMethod(&context_, remove, Qt::QueuedConnection);
    }
}

bool QtMessageBox::WaitForMessage(const std::u16string& text, MessageIcon icon,
                                  std::stop_token stop) {
    if (OnUiThread())
        return WaitOnUiThread(text, icon, stop);
    std::shared_ptr<Shown> shown = Show(text, icon, nullptr);
    if (!shown)
        return false;
    {
        std::unique_lock lock(lock_);
        // Returns on done or on a stop request. Checking done first afterwards lets a click that
        // coincides with the stop still count as a click.
        changed_.wait(lock, stop, [&] { return shown->done; });
        if (shown->done)
            return shown->by_user;
    }
    Finish(shown, false);  // stop was requested: the box goes
    return false;
}

bool QtMessageBox::WaitOnUiThread(const std::u16string& text, MessageIcon icon,
                                  std::stop_token stop) {
    {
        std::lock_guard lock(lock_);
        if (cancelled_)
            return false;
    }
    Log("message box: %s", Utf16ToUtf8(text).c_str());
    QMessageBox box(BoxIcon(icon), ToQString(caption_), ToQString(text), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    bool stopped = false;
    // A stop from another thread ends the box's loop (and the end of the UI loop ends it too).
    std::stop_callback on_stop(stop, [&box, &stopped] {
        // The callback runs on the thread that requests the stop, where widgets must not be
        // touched, so the work is queued to the box's thread. If the stop came before this point,
        // the callback runs at once and the queued call waits for exec to deliver it.
        QMetaObject::invokeMethod(
            &box,
            [&box, &stopped] {
                stopped = true;
                box.done(QMessageBox::Cancel);
            },
            Qt::QueuedConnection);
    });
    const int result = box.exec();
    return !stopped && result == QMessageBox::Ok;
}

void QtMessageBox::Cancel() {
    std::vector<std::shared_ptr<Shown>> open;
    {
        std::lock_guard lock(lock_);
        cancelled_ = true;
        // Copied because Finish takes lock_ itself and erases from open_. With cancelled_ set
        // under the same lock, no record can be added after the copy.
        for (auto& [text, shown] : open_)
            open.push_back(shown);
    }
    for (const auto& shown : open)
        Finish(shown, false);
}

int QtMessageBox::OpenBoxes() const {
    std::lock_guard lock(lock_);
    return static_cast<int>(open_.size());
}

bool QtQuestion::AskYesNo(const std::u16string& title, const std::u16string& message,
                          const std::u16string& yes, const std::u16string& no) {
    // Held by the closure as well, which also copies the strings, so it does not depend on this
    // call's stack.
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
    // False for a no, for a box closed without the yes button, and when the call reports that it
    // did not run.
    return asked && *result;
}

}  // namespace quivan
