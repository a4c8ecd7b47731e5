// HidPort: finds a HID device by its identification and writes output reports to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quivan {

// What identifies a HID device: its vendor and product ids and the usage page and usage of
// one of its top-level collections.
struct HidDeviceIdentity {
    uint16_t vendor_id = 0;
    uint16_t product_id = 0;
    uint16_t usage_page = 0;
    uint16_t usage = 0;
};

// An open device; closed when destroyed.
class HidDevice {
public:
    virtual ~HidDevice() = default;
    // Writes one output report (byte 0 the report id) as one unit; true when all of it went.
    virtual bool WriteReport(const uint8_t* report, size_t size) = 0;
};

class HidPort {
public:
    virtual ~HidPort() = default;
    // Opens the first present device that matches all four values; null when none does.
    virtual std::unique_ptr<HidDevice> OpenDevice(const HidDeviceIdentity& wanted) = 0;
};

}  // namespace quivan
