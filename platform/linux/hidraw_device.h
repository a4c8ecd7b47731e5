// HidPort over the Linux hidraw driver: devices are found through sysfs (the HID id in each
// hidraw device's uevent, the top-level collections in its report descriptor) and written
// through their /dev/hidrawN node.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/hid.h"

namespace quivan {

// Usage page and usage of one top-level collection of a report descriptor.
struct HidCollectionUsage {
    uint16_t usage_page = 0;
    uint16_t usage = 0;
    bool operator==(const HidCollectionUsage&) const = default;
};

// The top-level collections of a HID report descriptor, in order. Parsing stops at the first
// item that does not fit in the descriptor.
std::vector<HidCollectionUsage> TopLevelCollections(std::span<const uint8_t> descriptor);

// Vendor and product id from the HID_ID line of a HID device's uevent text
// ("HID_ID=0003:0000BEEF:0000FEED"); false when there is none.
bool ParseHidId(const std::string& uevent, uint16_t& vendor_id, uint16_t& product_id);

class HidrawPort : public HidPort {
public:
    // `sysfs_root` and `dev_root` are "/sys" and "/dev" on a running system.
    explicit HidrawPort(std::string sysfs_root = "/sys", std::string dev_root = "/dev");

    // The first hidraw device (by number) whose ids match and one of whose top-level
    // collections has the usage page and usage, opened for writing.
    std::unique_ptr<HidDevice> OpenDevice(const HidDeviceIdentity& wanted) override;

private:
    std::string sysfs_root_;
    std::string dev_root_;
};

}  // namespace quivan
