// ReportRouter: where every HID-style report of the phone (mouse, keyboard, media keys,
// gamepad) goes: the virtual HID device when it is present, else synthetic input. Media keys
// always become synthetic input.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>

#include "host/dispatch/input_emulation.h"
#include "host/dispatch/virtual_hid_device.h"

namespace quivan {

// Report types of the device's output report.
enum ReportType : int {
    kReportTypeMouse = 1,
    kReportTypeKeyboard = 2,
    kReportTypeMedia = 3,
    kReportTypeGamepad = 5,
};

class ReportRouter {
public:
    // `device` is the device set-up's result; not open means the gamepad is unavailable.
    ReportRouter(InputEmulation& emulation, VirtualHidDevice& device);
    ReportRouter(const ReportRouter&) = delete;
    ReportRouter& operator=(const ReportRouter&) = delete;

    bool GamepadAvailable() const { return device_.IsOpen(); }

    // One report of the given type (mouse 4 bytes, keyboard 8, media keys 2, gamepad 13);
    // a payload of another size, or an unknown type, does nothing. Reports are routed one at a
    // time; the emulation serialises its own entry points.
    void ForwardReport(int type, std::span<const uint8_t> payload);

    // The report buffer as the last report left it.
    VirtualHidReport LastReport();

private:
    InputEmulation& emulation_;
    VirtualHidDevice& device_;
    std::mutex mutex_;  // the report buffer and the order of the reports
    // Bytes past a report's payload keep what earlier reports left; the device ignores them.
    VirtualHidReport report_{kVirtualHidReportId};
};

}  // namespace quivan
