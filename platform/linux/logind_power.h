// Power actions on Linux through systemd-logind over D-Bus (sd-bus): Reboot, PowerOff and
// Halt of org.freedesktop.login1.Manager, without asking the user (the interactive flag is
// false, so the call is refused rather than turned into a password prompt).
#pragma once

#include <string>

#include "platform/system_actions.h"

namespace quivan {

// The logind method that carries out a power action.
const char* LogindMethodFor(PowerAction action);

class LogindPower {
public:
    // An empty address is the system bus; tests name a private bus of their own.
    explicit LogindPower(std::string bus_address = {}) : bus_address_(std::move(bus_address)) {}

    // True when logind accepted the request.
    bool Request(PowerAction action);

private:
    std::string bus_address_;
};

}  // namespace quivan
