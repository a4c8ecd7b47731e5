// InputPort for tests: records every record and call in one ordered log, and answers the
// questions with what the test put in.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <vector>

#include "platform/input.h"

namespace quivan {

struct FakeInputEvent {
    enum class Kind { kMouse, kKey, kMoveWindow, kWait };
    Kind kind = Kind::kMouse;
    MouseInput mouse;
    KeyInput key;
    int dx = 0;  // kMoveWindow
    int dy = 0;
    std::chrono::milliseconds wait{0};  // kWait
};

class FakeInput : public InputPort {
public:
    bool caps_lock_on = false;
    // Answers of VirtualKeyToScanCode; keys not in the map have no scan code.
    std::map<uint16_t, uint16_t> scan_codes;

    void InjectMouse(const MouseInput& input) override;
    void InjectKey(const KeyInput& input) override;
    bool IsCapsLockOn() override;
    uint16_t VirtualKeyToScanCode(uint16_t virtual_key) override;
    void MoveForegroundWindow(int dx, int dy) override;
    // Records a wait of the code under test in the same log (pass it as its wait function).
    void RecordWait(std::chrono::milliseconds duration);

    // A copy of the log, and emptying it.
    std::vector<FakeInputEvent> Events() const;
    void Clear();

private:
    void Append(const FakeInputEvent& event);

    mutable std::mutex mutex_;
    std::vector<FakeInputEvent> events_;
};

}  // namespace quivan
