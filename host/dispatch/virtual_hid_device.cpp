/*
 * Finds the virtual HID device through a port and writes whole reports to it; until Open has
 * succeeded, every write returns false.
 */
#include "host/dispatch/virtual_hid_device.h"

#include "base/log.h"

namespace quivan {

bool VirtualHidDevice::Open(HidPort& port) {
    device_ = port.OpenDevice(kVirtualHidDeviceIdentity);
    Log("virtual HID device %s", device_ ? "found" : "not found; using synthetic input");
    return device_ != nullptr;
}

bool VirtualHidDevice::WriteReport(const VirtualHidReport& report) {
    return device_ && device_->WriteReport(report.data(), report.size());
}

}  // namespace quivan
