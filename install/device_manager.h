// DeviceManagerPort: the system's device manager as the component checks see it. Root devices
// are those present in the enumerator "ROOT\HIDCLASS", named by their place in that list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quivan::install {

class DeviceManagerPort {
public:
    virtual ~DeviceManagerPort() = default;
    // The present root devices, in the system's order; none when they cannot be listed.
    virtual std::optional<std::vector<int>> ListRootDevices() = 0;
    // The device ID of the root device's first child; none when it has no child.
    virtual std::optional<std::u16string> FirstChildId(int root) = 0;
    // The device IDs of the other children, in order.
    virtual std::vector<std::u16string> ChildSiblingIds(int root) = 0;
    // The driver versions of the root device's compatible drivers, in the system's order.
    virtual std::vector<uint64_t> CompatibleDriverVersions(int root) = 0;
    // Removes the device of this device ID / the root device itself; false on failure.
    virtual bool RemoveDevice(const std::u16string& device_id) = 0;
    virtual bool RemoveRootDevice(int root) = 0;
    // Creates a root device with the virtual device's hardware ID and installs its driver from
    // the package (a full path); 1 when the driver was installed, 0 otherwise.
    virtual int InstallDevice(const std::u16string& package) = 0;
};

}  // namespace quivan::install
