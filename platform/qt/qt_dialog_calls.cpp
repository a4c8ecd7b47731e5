/*
 * Queues the dialog to the application's thread and blocks the caller on a condition variable
 * until it has finished or Cancel is called.
 */
#include "platform/qt/qt_dialog_calls.h"

#include <QCoreApplication>
#include <QThread>
#include <memory>

namespace quivan {

bool QtDialogCalls::RunAndWait(std::function<void()> dialog) {
    QCoreApplication* application = QCoreApplication::instance();
    {
        std::lock_guard lock(lock_);
        if (cancelled_ || !application)
            return false;
    }
    // Queueing from the UI thread and then waiting would deadlock, since the blocked loop could
    // never run the dialog.
    if (QThread::currentThread() == application->thread()) {
        dialog();
        return true;
    }
    // Shared, because after Cancel the caller may return while the queued call still needs the
    // flag.
    auto finished = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        application,
        [this, dialog = std::move(dialog), finished] {
            {
                std::lock_guard lock(lock_);
                if (cancelled_)
                    return;
            }
            // Runs without the lock, so Cancel can get in meanwhile.
            dialog();
            std::lock_guard lock(lock_);
            *finished = true;
            done_.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(lock_);
    done_.wait(lock, [&] { return *finished || cancelled_; });
    return *finished;
}

void QtDialogCalls::Cancel() {
    std::lock_guard lock(lock_);
    cancelled_ = true;
    done_.notify_all();
}

}  // namespace quivan
