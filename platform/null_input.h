// An InputPort for a machine without a display: every record is dropped, and the first one
// says so in the log.
#pragma once

#include <atomic>

#include "base/log.h"
#include "platform/input.h"

namespace quivan {

class NullInput : public InputPort {
public:
    void InjectMouse(const MouseInput&) override { Dropped(); }
    void InjectKey(const KeyInput&) override { Dropped(); }
    bool IsCapsLockOn() override { return false; }
    uint16_t VirtualKeyToScanCode(uint16_t) override { return 0; }
    void MoveForegroundWindow(int, int) override { Dropped(); }

private:
    void Dropped() {
        if (!warned_.exchange(true))
            Log("input: no display to inject input into; input ignored");
    }
    std::atomic<bool> warned_{false};
};

}  // namespace quivan
