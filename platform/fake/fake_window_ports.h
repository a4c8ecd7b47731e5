// For tests of the main window: a drawn window, tray, about box and opener that record what
// they were asked; queued UI tasks wait until the test runs them.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/about_box.h"
#include "platform/drawn_window.h"
#include "platform/shell_open.h"
#include "platform/tray.h"

namespace quivan {

// Setters keep their last value in public fields for the test to inspect. The lock covers only the
// repaint count and the task queue inside these methods; the other fields are unguarded and belong
// to one thread.
class FakeDrawnWindow : public DrawnWindowPort {
public:
    // Only the pointer is kept: nothing here deletes the content or calls into it.
    void SetContent(DrawnWindowContent* new_content) override { content = new_content; }
    void SetTitle(const std::u16string& new_title) override { title = new_title; }
    void SetIcon(int png) override { icon = png; }
    void SetSize(int w, int h) override {
        width = w;
        height = h;
    }
    void Show() override { visible = true; }
    void Hide() override { visible = false; }
    bool IsVisible() const override { return visible; }
    void BringToFront() override { ++brought_to_front; }
    void SetCursor(CursorShape shape) override { cursor = shape; }
    bool RequestLeaveNotification() override {
        ++leave_requests;
        return true;
    }
    void Repaint() override {
        std::lock_guard lock(lock_);
        ++repaints;
    }
    void RunOnUiThread(std::function<void()> task, int delay_ms) override {
        std::lock_guard lock(lock_);
        // The delay is noted, not waited for. Tasks run in the order they were queued, so one with
        // a delay of 0 does not overtake an earlier one with 500.
        tasks.push_back({std::move(task), delay_ms});
    }
    // Runs the queued tasks (and those they queue) in order; returns how many ran.
    int RunTasks() {
        int ran = 0;
        // Ends only when the queue is empty, so a task that queues itself again without end would
        // keep this from returning.
        while (true) {
            Task task;
            {
                // Held only while a task is taken off the queue. The task runs unlocked because it
                // may call RunOnUiThread or Repaint, which take the same mutex and would deadlock.
                std::lock_guard lock(lock_);
                if (tasks.empty())
                    return ran;
                task = std::move(tasks.front());
                tasks.erase(tasks.begin());
            }
            delays.push_back(task.delay_ms);
            task.run();
            ++ran;
        }
    }
    int Repaints() {
        std::lock_guard lock(lock_);
        return repaints;
    }

    struct Task {
        std::function<void()> run;
        int delay_ms = 0;
    };
    DrawnWindowContent* content = nullptr;
    std::u16string title;
    int icon = 0, width = 0, height = 0;
    bool visible = false;
    int brought_to_front = 0;
    CursorShape cursor = CursorShape::kArrow;
    int leave_requests = 0;
    std::vector<Task> tasks;
    // Delays of the tasks RunTasks has started, in running order; they add up over several calls.
    std::vector<int> delays;

private:
    std::mutex lock_;
    int repaints = 0;
};

class FakeTray : public TrayPort {
public:
    // Kept so that the test can call it and play the part of a tray event.
    void SetCallback(std::function<void(uint32_t)> new_callback) override {
        callback = std::move(new_callback);
    }
    void SetToolTip(const std::u16string& new_tip) override { tip = new_tip; }
    bool AddIcon() override {
        ++add_attempts;
        // With refusals at 2, the first two calls fail and the third shows the icon, leaving
        // add_attempts at 3.
        if (refusals > 0) {
            --refusals;
            return false;
        }
        shown = true;
        return true;
    }
    void DeleteIcon() override { shown = false; }
    bool IconShown() const override { return shown; }
    int ShowMenu(const TrayMenuTexts& texts) override {
        menus.push_back(texts);
        // The choice has to be set before the menu is shown, since the answer comes at once.
        return menu_choice;
    }

    std::function<void(uint32_t)> callback;
    std::u16string tip;
    int refusals = 0;  // AddIcon fails this many more times (a large number: no tray)
    int add_attempts = 0;
    bool shown = false;
    int menu_choice = 0;
    std::vector<TrayMenuTexts> menus;
};

// Plays the scripted clicks inside ShowAbout, so on_link has run for each of them by the time it
// returns. When clicks is not empty, on_link must hold a function, and it must not change clicks
// during the loop.
class FakeAboutBox : public AboutBoxPort {
public:
    void ShowAbout(const AboutBoxContent& content,
                   const std::function<void(int, const std::u16string&)>& on_link) override {
        shown.push_back(content);
        for (const auto& [id, target] : clicks)
            on_link(id, target);
    }
    std::vector<std::pair<int, std::u16string>> clicks;  // clicked while the box is open
    std::vector<AboutBoxContent> shown;
};

// Opens nothing. Addresses and folders go to separate lists, so the order between the two kinds is
// not kept.
class FakeShellOpen : public ShellOpenPort {
public:
    void OpenAddress(const std::u16string& address) override { addresses.push_back(address); }
    void OpenFolder(const std::filesystem::path& folder) override { folders.push_back(folder); }
    std::vector<std::u16string> addresses;
    std::vector<std::filesystem::path> folders;
};

}  // namespace quivan
