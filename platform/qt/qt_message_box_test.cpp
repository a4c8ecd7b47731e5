// The Qt message boxes on the offscreen platform: a box asked for from another thread is shown
// by the UI thread (this test's main thread) while the caller goes on, the same box is not
// shown twice while it is open, a wait ends when the box is closed or the stop is requested,
// and the host's stop takes every box away.
#include "platform/qt/qt_message_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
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
    char name_[16] = "qt_message_box";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new OffscreenApplication);

// Runs the UI loop until condition holds; false after the time-out.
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

std::vector<QMessageBox*> VisibleBoxes() {
    std::vector<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            boxes.push_back(box);
    }
    return boxes;
}

// What a person does: the box's OK button.
void ClickOk(QMessageBox* box) {
    box->button(QMessageBox::Ok)->click();
}

TEST(QtMessageBoxTest, AWorkersBoxIsShownByTheUiThreadOnceWhileItIsOpen) {
    QtMessageBox messages;
    // A worker asks twice and goes on: neither call waits for the UI thread.
    std::thread worker([&] {
        messages.ShowMessage(u"Android/verinfo is missing!", MessageIcon::kInformation);
        messages.ShowMessage(u"Android/verinfo is missing!", MessageIcon::kInformation);
    });
    worker.join();
    ASSERT_TRUE(ProcessEventsUntil([] { return !VisibleBoxes().empty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(VisibleBoxes().size(), 1u);
    QMessageBox* box = VisibleBoxes().front();
    EXPECT_EQ(box->text(), "Android/verinfo is missing!");
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_EQ(messages.OpenBoxes(), 1);

    // Once it is closed, the same text makes a new box.
    ClickOk(box);
    ASSERT_TRUE(ProcessEventsUntil([] { return VisibleBoxes().empty(); }));
    EXPECT_EQ(messages.OpenBoxes(), 0);
    std::thread([&] {
        messages.ShowMessage(u"Android/verinfo is missing!", MessageIcon::kInformation);
    }).join();
    ASSERT_TRUE(ProcessEventsUntil([] { return VisibleBoxes().size() == 1; }));
    messages.Cancel();
    EXPECT_TRUE(VisibleBoxes().empty());
}

TEST(QtMessageBoxTest, ClosedRunsOnTheUiThreadWhenThePersonClosesTheBox) {
    QtMessageBox messages;
    std::atomic<int> closed{0};
    std::atomic<bool> on_ui_thread{false};
    std::thread([&] {
        messages.ShowMessageThen(u"fatal", MessageIcon::kError, [&] {
            on_ui_thread = QThread::currentThread() == QCoreApplication::instance()->thread();
            ++closed;
        });
    }).join();
    ASSERT_TRUE(ProcessEventsUntil([] { return VisibleBoxes().size() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(closed.load(), 0);
    ClickOk(VisibleBoxes().front());
    ASSERT_TRUE(ProcessEventsUntil([&] { return closed.load() == 1; }));
    EXPECT_TRUE(on_ui_thread.load());
}

TEST(QtMessageBoxTest, AWaitEndsWhenTheBoxIsClosedOrTheStopIsRequested) {
    QtMessageBox messages;
    auto closed_by_person = std::async(std::launch::async, [&] {
        return messages.WaitForMessage(u"a newer app", MessageIcon::kInformation, {});
    });
    ASSERT_TRUE(ProcessEventsUntil([] { return VisibleBoxes().size() == 1; }));
    EXPECT_EQ(closed_by_person.wait_for(50ms), std::future_status::timeout);
    ClickOk(VisibleBoxes().front());
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return closed_by_person.wait_for(0ms) == std::future_status::ready; }));
    EXPECT_TRUE(closed_by_person.get());

    std::stop_source stop;
    auto stopped = std::async(std::launch::async, [&] {
        return messages.WaitForMessage(u"a newer app", MessageIcon::kInformation, stop.get_token());
    });
    ASSERT_TRUE(ProcessEventsUntil([] { return VisibleBoxes().size() == 1; }));
    stop.request_stop();
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return stopped.wait_for(0ms) == std::future_status::ready; }));
    EXPECT_FALSE(stopped.get());
    // The box goes with the wait.
    EXPECT_TRUE(ProcessEventsUntil([] { return VisibleBoxes().empty(); }));
}

TEST(QtMessageBoxTest, TheHostsStopTakesTheBoxesAwayAndEndsEveryWait) {
    QtMessageBox messages;
    std::atomic<int> closed{0};
    std::thread([&] {
        messages.ShowMessageThen(u"fatal", MessageIcon::kError, [&] { ++closed; });
    }).join();
    auto waiting = std::async(std::launch::async, [&] {
        return messages.WaitForMessage(u"a newer app", MessageIcon::kInformation, {});
    });
    ASSERT_TRUE(ProcessEventsUntil([] { return VisibleBoxes().size() == 2; }));
    messages.Cancel();
    EXPECT_TRUE(VisibleBoxes().empty());
    EXPECT_EQ(closed.load(), 1);
    EXPECT_EQ(waiting.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(waiting.get());
    // Later boxes are log lines only; what waits for them goes on at once.
    std::thread([&] {
        messages.ShowMessageThen(u"after the stop", MessageIcon::kError, [&] { ++closed; });
        EXPECT_FALSE(messages.WaitForMessage(u"after the stop", MessageIcon::kError, {}));
    }).join();
    QCoreApplication::processEvents();
    EXPECT_TRUE(VisibleBoxes().empty());
    EXPECT_EQ(closed.load(), 2);
}

// On the UI thread before its loop runs (a start-up failure), the wait is a modal box.
TEST(QtMessageBoxTest, OnTheUiThreadTheWaitIsAModalBox) {
    QtMessageBox messages;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            ASSERT_EQ(VisibleBoxes().size(), 1u);
            EXPECT_EQ(VisibleBoxes().front()->windowModality(), Qt::ApplicationModal);
            ClickOk(VisibleBoxes().front());
        },
        Qt::QueuedConnection);
    EXPECT_TRUE(messages.WaitForMessage(u"UDP port is taken", MessageIcon::kError, {}));
    EXPECT_TRUE(VisibleBoxes().empty());
}

}  // namespace
}  // namespace quivan
