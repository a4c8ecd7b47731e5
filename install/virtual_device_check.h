// The virtual gamepad device's check and removal over the device manager: a device of ours is
// a root device whose first child's ID holds "FEED" and "BEEF"; its driver is current from
// version 1.3.0.0 on. Older devices are removed, one current device is kept, and a device is
// installed when none is current.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "install/device_manager.h"

namespace quivan::install {

// The virtual device's hardware ID; written as a multi-string (the text, two zero units).
inline constexpr char16_t kVirtualDeviceHardwareId[] =
    u"{555D7E37-28CB-4789-A511-84DBFB26BAC8}\\HID_DEVICE";
inline constexpr char16_t kRootDeviceEnumerator[] = u"ROOT\\HIDCLASS";
// The device ID buffer the first child's ID is read with, in characters.
inline constexpr size_t kDeviceIdCapacity = 200;

bool IsOurChildDeviceId(std::u16string_view device_id);
// Major version x 65536 + minor version (the high 32 bits) at least 1.3.
bool IsCurrentDriverVersion(uint64_t driver_version);

// How a device's driver version is read from its compatible drivers: the component library
// takes the highest of them, the 64-bit driver tool the first one listed.
enum class DriverVersionRule { kHighest, kFirst };

// `package`: the driver package's full path, empty when the system has none (installing then
// fails). 1 when the device is in order (also when a removal failed), else the result of
// installing it (1 or 0).
int VerifyVirtualDevice(DeviceManagerPort& devices, const std::u16string& package,
                        DriverVersionRule rule);

// Removes every device of ours; the first failed removal stops. Always 1.
int RemoveVirtualDevices(DeviceManagerPort& devices);

}  // namespace quivan::install
