// Gamepad reports without the virtual device: the stick as arrow keys, the first button as a
// letter key.
#pragma once

#include <cstdint>
#include <span>

#include "platform/input.h"
#include "protocol/input_commands.h"

namespace quivan {

class GamepadFallback {
public:
    // One 13-byte gamepad report. Arrows are pressed once when the stick leaves the centre and
    // released once when it comes back; the button key repeats while the button is held.
    void Apply(std::span<const uint8_t, kGamepadReportSize> report, InputPort& port);

private:
    bool left_held_ = false;
    bool right_held_ = false;
    bool up_held_ = false;
    bool down_held_ = false;
    bool button_held_ = false;
};

}  // namespace quivan
