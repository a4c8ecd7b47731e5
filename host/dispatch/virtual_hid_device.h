// The virtual HID device that takes the phone's mouse, keyboard and gamepad reports as
// 65-byte output reports (report id 0x10, a length, a report type and the payload).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/hid.h"

namespace quivan {

inline constexpr HidDeviceIdentity kVirtualHidDeviceIdentity = {
    .vendor_id = 0xBEEF, .product_id = 0xFEED, .usage_page = 0xFF00, .usage = 0x0001};
inline constexpr size_t kVirtualHidReportSize = 65;
inline constexpr uint8_t kVirtualHidReportId = 0x10;

using VirtualHidReport = std::array<uint8_t, kVirtualHidReportSize>;

class VirtualHidDevice {
public:
    // Looks for the device (once, at start-up) and keeps it open for the life of the object;
    // true when found. Its result is the gamepad-available flag.
    bool Open(HidPort& port);
    bool IsOpen() const { return device_ != nullptr; }
    // One synchronous write of the whole report; false when absent or the write failed.
    bool WriteReport(const VirtualHidReport& report);

private:
    std::unique_ptr<HidDevice> device_;
};

}  // namespace quivan
