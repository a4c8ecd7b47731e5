/*
 * Decides which virtual devices stay, go or get installed, working only through the device manager
 * port. Both entry points list the root devices once and use OurChild to skip foreign ones.
 * Verification first removes outdated devices while counting current ones, then either installs
 * one or thins out the surplus. A failed removal ends the work, and what was already removed stays
 * removed.
 */
#include "install/virtual_device_check.h"

#include <algorithm>

namespace quivan::install {

namespace {

// The first child's ID when the root device is one of ours.
std::optional<std::u16string> OurChild(DeviceManagerPort& devices, int root) {
    std::optional<std::u16string> child = devices.FirstChildId(root);
    if (!child)
        return std::nullopt;
    // Leaves at most 199 characters, as a buffer of 200 with its terminator would; markers beyond
    // that are not seen.
    if (child->size() >= kDeviceIdCapacity)
        child->resize(kDeviceIdCapacity - 1);
    if (!IsOurChildDeviceId(*child))
        return std::nullopt;
    return child;
}

// The child, each of its siblings, then the root device; any failure stops.
bool RemoveOurDevice(DeviceManagerPort& devices, int root, const std::u16string& child) {
    // The root goes last, so a failure among its children leaves it in place.
    if (!devices.RemoveDevice(child))
        return false;
    for (const std::u16string& sibling : devices.ChildSiblingIds(root)) {
        if (!devices.RemoveDevice(sibling))
            return false;
    }
    return devices.RemoveRootDevice(root);
}

uint64_t DriverVersion(DeviceManagerPort& devices, int root, DriverVersionRule rule) {
    const std::vector<uint64_t> versions = devices.CompatibleDriverVersions(root);
    if (versions.empty())
        return 0;
    if (rule == DriverVersionRule::kFirst)
        return versions.front();
    return *std::max_element(versions.begin(), versions.end());
}

int Install(DeviceManagerPort& devices, const std::u16string& package) {
    return package.empty() ? 0 : devices.InstallDevice(package);
}

}  // namespace

bool IsOurChildDeviceId(std::u16string_view device_id) {
    // The two markers may stand in either order, but their case must match.
    return device_id.find(u"FEED") != std::u16string_view::npos &&
           device_id.find(u"BEEF") != std::u16string_view::npos;
}

bool IsCurrentDriverVersion(uint64_t driver_version) {
    // The threshold is 65536 + 3 = 65539. Version 1.2 gives 65538 whatever its low half holds, and
    // 2.0 gives 131072.
    return (driver_version >> 32) >= (uint64_t{1} << 16 | 3);
}

int VerifyVirtualDevice(DeviceManagerPort& devices, const std::u16string& package,
                        DriverVersionRule rule) {
    // A list that cannot be read is handled like an empty one: installation is tried.
    const std::optional<std::vector<int>> roots = devices.ListRootDevices();
    if (!roots || roots->empty())
        return Install(devices, package);
    int current = 0;
    for (int root : *roots) {
        const std::optional<std::u16string> child = OurChild(devices, root);
        if (!child)
            continue;
        if (IsCurrentDriverVersion(DriverVersion(devices, root, rule))) {
            ++current;
        } else if (!RemoveOurDevice(devices, root, *child)) {
            // Stops without installing, even if no current device was found so far.
            return 1;
        }
    }
    if (current == 0)
        return Install(devices, package);
    // More than one current device: the first ones met go until one remains.
    for (auto root = roots->begin(); current > 1 && root != roots->end(); ++root) {
        // The list is the one taken at the start, so roots removed in the first pass come up
        // again; they are skipped only because they no longer report a child of ours.
        const std::optional<std::u16string> child = OurChild(devices, *root);
        if (!child)
            continue;
        if (!RemoveOurDevice(devices, *root, *child))
            break;
        // With three current devices, the first two met are removed and the third stays.
        --current;
    }
    return 1;
}

int RemoveVirtualDevices(DeviceManagerPort& devices) {
    const std::optional<std::vector<int>> roots = devices.ListRootDevices();
    if (!roots)
        return 1;
    for (int root : *roots) {
        const std::optional<std::u16string> child = OurChild(devices, root);
        // Driver versions play no part here: current devices are removed too.
        if (child && !RemoveOurDevice(devices, root, *child))
            break;
    }
    return 1;
}

}  // namespace quivan::install
