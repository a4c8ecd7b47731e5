/*
 * Turns injected records, window moves and waits into one event log, so that a test can check
 * their order relative to one another. Each recording method sets the kind and the fields that
 * belong to it, then hands the event to Append. The mutex guards the log alone; caps_lock_on and
 * scan_codes are read without it.
 */
#include "platform/fake/fake_input.h"

namespace quivan {

void FakeInput::InjectMouse(const MouseInput& input) {
    FakeInputEvent event;
    event.kind = FakeInputEvent::Kind::kMouse;
    event.mouse = input;
    Append(event);
}

void FakeInput::InjectKey(const KeyInput& input) {
    FakeInputEvent event;
    event.kind = FakeInputEvent::Kind::kKey;
    event.key = input;
    Append(event);
}

bool FakeInput::IsCapsLockOn() {
    return caps_lock_on;
}

uint16_t FakeInput::VirtualKeyToScanCode(uint16_t virtual_key) {
    auto found = scan_codes.find(virtual_key);
    // Looking up with find keeps a question about an unknown key from adding an entry to the map.
    return found == scan_codes.end() ? 0 : found->second;
}

void FakeInput::MoveForegroundWindow(int dx, int dy) {
    FakeInputEvent event;
    event.kind = FakeInputEvent::Kind::kMoveWindow;
    event.dx = dx;
    event.dy = dy;
    Append(event);
}

void FakeInput::RecordWait(std::chrono::milliseconds duration) {
    FakeInputEvent event;
    event.kind = FakeInputEvent::Kind::kWait;
    event.wait = duration;
    Append(event);
}

std::vector<FakeInputEvent> FakeInput::Events() const {
    // The copy is made under the lock, so the caller can walk through it while other threads keep
    // appending.
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

void FakeInput::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
}

void FakeInput::Append(const FakeInputEvent& event) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(event);
}

}  // namespace quivan
