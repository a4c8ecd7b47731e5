/*
 * Turns a power action into one blocking call to logind. Each request opens its own bus
 * connection, calls the matching method and closes the connection again, so nothing is kept
 * between requests. Failures to connect and refusals are both logged and reported as false.
 */
#include "platform/linux/logind_power.h"

#include <systemd/sd-bus.h>

#include <cstring>

#include "base/log.h"

namespace quivan {
namespace {

constexpr char kService[] = "org.freedesktop.login1";
constexpr char kPath[] = "/org/freedesktop/login1";
constexpr char kInterface[] = "org.freedesktop.login1.Manager";

// A connection to the named bus (or the system bus), ready for calls; null on failure.
sd_bus* Connect(const std::string& address) {
    sd_bus* bus = nullptr;
    int result = 0;
    if (address.empty()) {
        result = sd_bus_open_system(&bus);
    } else {
        result = sd_bus_new(&bus);
        if (result >= 0)
            result = sd_bus_set_address(bus, address.c_str());
        // Must be set before the start, as it makes sd-bus register with the bus daemon; without
        // it the connection is treated as a direct peer link and service names cannot be
        // addressed.
        if (result >= 0)
            result = sd_bus_set_bus_client(bus, 1);
        if (result >= 0)
            result = sd_bus_start(bus);
    }
    if (result < 0) {
        Log("system: cannot reach the D-Bus %s: %s", address.empty() ? "system bus" : "bus",
            std::strerror(-result));
        sd_bus_unref(bus);
        return nullptr;
    }
    return bus;
}

}  // namespace

const char* LogindMethodFor(PowerAction action) {
    switch (action) {
        case PowerAction::kRestart:
            return "Reboot";
        case PowerAction::kPowerOff:
            return "PowerOff";
        case PowerAction::kShutDown:
            return "Halt";
    }
    // Reached only by a value outside the enumeration.
    return "";
}

bool LogindPower::Request(PowerAction action) {
    sd_bus* bus = Connect(bus_address_);
    if (bus == nullptr)
        return false;
    const char* method = LogindMethodFor(action);
    sd_bus_error error{};  // SD_BUS_ERROR_NULL, which is a C compound literal
    sd_bus_message* reply = nullptr;
    int result =
        sd_bus_call_method(bus, kService, kPath, kInterface, method, &error, &reply, "b", 0);
    // Logged before the error is freed, because the message text belongs to it. If logind gave no
    // text, the negative errno is described instead.
    if (result < 0) {
        Log("system: logind refused %s: %s", method,
            error.message ? error.message : std::strerror(-result));
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_flush_close_unref(bus);
    return result >= 0;
}

}  // namespace quivan
