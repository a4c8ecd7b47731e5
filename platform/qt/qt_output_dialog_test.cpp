// The output dialog on the offscreen platform: text set from another thread is shown by the UI
// thread with the caret at its end, every way of closing asks the content and leaves the
// dialog up, and EndModal from another thread ends it.
#include "platform/qt/qt_output_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

namespace quivan {
namespace {

using namespace std::chrono_literals;

class OffscreenApplication : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "qt_output";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new OffscreenApplication);

template <typename Condition>
bool ProcessEventsUntil(Condition condition, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

QDialog* VisibleDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

struct CountingContent : OutputDialogContent {
    void OnCloseRequest() override { ++requests; }
    std::atomic<int> requests{0};
};

TEST(QtOutputDialog, ShowsTextFromAnotherThreadAsksToCloseAndEndsWhenTold) {
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    QtOutputDialog port(&owner);
    CountingContent content;
    std::thread writer;
    bool checked = false;
    QTimer::singleShot(0, [&] {
        QDialog* dialog = VisibleDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Install the phone app"));
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        auto* box = dialog->findChild<QPlainTextEdit*>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isReadOnly());
        writer = std::thread([&] { port.SetText(u"Performing Streamed Install\nSuccess\n"); });
        ASSERT_TRUE(ProcessEventsUntil([&] {
            return box->toPlainText() == QStringLiteral("Performing Streamed Install\nSuccess\n");
        }));
        EXPECT_EQ(box->textCursor().position(), box->toPlainText().size());

        // Escape, Enter and the window's close ask the content and leave the dialog up.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dialog, &escape);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(dialog, &enter);
        dialog->close();
        EXPECT_EQ(content.requests, 3);
        EXPECT_TRUE(dialog->isVisible());
        checked = true;
        writer.join();
        writer = std::thread([&] { port.EndModal(); });
    });
    port.RunModal(u"Install the phone app", content);
    writer.join();
    EXPECT_TRUE(checked);
    EXPECT_EQ(VisibleDialog(), nullptr);
    // With no dialog up, text and ends are dropped.
    port.SetText(u"late");
    port.EndModal();
    QCoreApplication::processEvents();
}

}  // namespace
}  // namespace quivan
