/*
 * Logs each message with the way it was asked for and answers at once, so code that would wait for
 * a user runs straight through. The showing methods share Record, which holds the lock only while
 * it appends.
 */
#include "platform/fake/fake_message_box.h"

namespace quivan {

void FakeMessageBox::Record(const std::u16string& text, Kind kind) {
    std::lock_guard lock(lock_);
    shown_.push_back({text, kind});
}

void FakeMessageBox::ShowMessage(const std::u16string& text, MessageIcon) {
    Record(text, Kind::kShown);
}

void FakeMessageBox::ShowMessageThen(const std::u16string& text, MessageIcon,
                                     std::function<void()> closed) {
    Record(text, Kind::kShownThen);
    // Record has released the lock by now, so closed may itself show a message without
    // deadlocking. An empty function is skipped because calling it would throw.
    if (closed)
        closed();
}

bool FakeMessageBox::WaitForMessage(const std::u16string& text, MessageIcon, std::stop_token) {
    Record(text, Kind::kWaitedFor);
    return true;
}

std::vector<std::u16string> FakeMessageBox::Messages() const {
    std::lock_guard lock(lock_);
    std::vector<std::u16string> texts;
    for (const Shown& shown : shown_)
        texts.push_back(shown.text);
    return texts;
}

std::vector<FakeMessageBox::Shown> FakeMessageBox::History() const {
    std::lock_guard lock(lock_);
    return shown_;
}

}  // namespace quivan
