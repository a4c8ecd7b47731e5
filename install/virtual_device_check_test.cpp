/*
 * Runs the check and the removal against an in-memory device manager and compares both the result
 * and the exact sequence of calls. The fake writes each removal and installation to a log before
 * answering, so failed attempts show up too. Most scenarios are table rows, each giving devices, a
 * version rule, the expected result and the expected log. The pure helpers for device IDs,
 * versions and package paths are tested on their own.
 */
#include "install/virtual_device_check.h"

#include <gtest/gtest.h>

#include <map>

#include "install/driver_package.h"

namespace quivan::install {
namespace {

// Packs the parts as the check reads them: major in bits 48 to 63, minor in bits 32 to 47, the
// rest zero. Version(1, 3) shifted right by 32 is 65539, the lowest current value.
constexpr uint64_t Version(uint64_t major, uint64_t minor) {
    return (major << 48) | (minor << 32);
}

// Root devices with their children and drivers; records every removal and installation.
class FakeDeviceManager : public DeviceManagerPort {
public:
    struct Device {
        std::vector<std::u16string> children;  // the first, then its siblings
        std::vector<uint64_t> drivers;
        // Cleared by RemoveRootDevice. The entry stays in the vector, so the indices of the other
        // roots do not shift.
        bool present = true;
    };

    // Lists removed roots as well; a root's number is its index in `devices`.
    std::optional<std::vector<int>> ListRootDevices() override {
        if (!listable)
            return std::nullopt;
        std::vector<int> roots;
        for (size_t i = 0; i < devices.size(); ++i)
            roots.push_back(static_cast<int>(i));
        return roots;
    }
    std::optional<std::u16string> FirstChildId(int root) override {
        const Device& device = devices.at(root);
        // A removed root reports no child, which is what lets the second pass of the check skip
        // it.
        if (!device.present || device.children.empty())
            return std::nullopt;
        return device.children.front();
    }
    std::vector<std::u16string> ChildSiblingIds(int root) override {
        const Device& device = devices.at(root);
        // Needs at least one child, since the range starts after the first. The check calls this
        // only after FirstChildId has returned one.
        return {device.children.begin() + 1, device.children.end()};
    }
    std::vector<uint64_t> CompatibleDriverVersions(int root) override {
        return devices.at(root).drivers;
    }
    bool RemoveDevice(const std::u16string& id) override {
        // Logged before the outcome is known, so a removal that fails is still in the expected
        // logs. The narrowing copy suits the ASCII IDs used here.
        log.push_back("remove " + std::string(id.begin(), id.end()));
        return id != failing;
    }
    bool RemoveRootDevice(int root) override {
        log.push_back("remove root " + std::to_string(root));
        // Only the root's own removal marks it gone; removing its children leaves `children` as it
        // was.
        devices.at(root).present = false;
        return true;
    }
    int InstallDevice(const std::u16string& package) override {
        log.push_back("install " + std::string(package.begin(), package.end()));
        return install_result;
    }

    std::vector<Device> devices;
    bool listable = true;
    // The one device ID whose removal is refused.
    std::u16string failing;
    // Handed back by InstallDevice as it is, so a test can tell a passed-on result from a fixed
    // one.
    int install_result = 1;
    std::vector<std::string> log;
};

const std::u16string kOurs = u"HID\\VID_FEED&PID_BEEF\\1";
const std::u16string kPackage = u"C:\\Quivan\\driver\\win7\\quivandevices.inf";

TEST(VirtualDeviceCheckTest, IdentifiesOurDevicesAndCurrentDrivers) {
    EXPECT_TRUE(IsOurChildDeviceId(u"HID\\VID_FEED&PID_BEEF&Col01\\2"));
    // Shows that the order of the markers and the text around them do not matter.
    EXPECT_TRUE(IsOurChildDeviceId(u"BEEF...FEED"));
    EXPECT_FALSE(IsOurChildDeviceId(u"HID\\VID_FEED&PID_0001"));
    EXPECT_FALSE(IsOurChildDeviceId(u"HID\\VID_feed&PID_beef"));
    EXPECT_TRUE(IsCurrentDriverVersion(Version(1, 3)));
    // Filling the low 32 bits changes nothing: 1.3 stays current here, and 1.2 stays outdated
    // below.
    EXPECT_TRUE(IsCurrentDriverVersion(Version(1, 3) | 0xFFFFFFFF));
    EXPECT_TRUE(IsCurrentDriverVersion(Version(2, 0)));
    EXPECT_FALSE(IsCurrentDriverVersion(Version(1, 2) | 0xFFFFFFFF));
    // Zero is also what a device without any compatible driver gets.
    EXPECT_FALSE(IsCurrentDriverVersion(0));
}

TEST(VirtualDeviceCheckTest, DriverPackageByVersion) {
    // The rows for 6.1 differ only in the workstation flag and lead to different packages; 6.2
    // shows that any nonzero minor of a 6.x client takes win7.
    const struct {
        SystemVersion version;
        std::u16string package;
    } cases[] = {
        {{6, 1, true}, u"driver\\win7\\quivandevices.inf"},
        {{6, 2, true}, u"driver\\win7\\quivandevices.inf"},
        {{6, 0, true}, u"driver\\vista\\quivandevices.inf"},
        {{6, 1, false}, u"driver\\vista\\quivandevices.inf"},  // Server 2008 R2
        {{5, 1, true}, u"driver\\winxp\\quivandevices.inf"},
        {{5, 2, false}, u"driver\\win2003\\quivandevices.inf"},
        {{5, 0, true}, u""},
        {{10, 0, true}, u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DriverPackageFor(c.version), c.package)
            << c.version.major << "." << c.version.minor;
    }
    EXPECT_TRUE(Is64BitArchitecture(9));
    EXPECT_FALSE(Is64BitArchitecture(0));
}

TEST(VirtualDeviceCheckTest, OlderDevicesGoOneCurrentStaysOneIsInstalledWhenNone) {
    using Device = FakeDeviceManager::Device;
    // Its driver is older than 1.3, yet no expected log removes it: without the markers in its
    // child's ID, its version is never looked at.
    const Device other{{u"USB\\VID_1234"}, {Version(1, 0)}};
    // An empty expected log means the devices were left alone. In the two-current row root 0 goes
    // and root 2 stays, although both are recent enough. The last two rows hold the same device
    // and differ only in the rule, which decides between keeping it and reinstalling.
    const struct {
        const char* name;
        std::vector<Device> devices;
        DriverVersionRule rule;
        int result;
        std::vector<std::string> log;
    } cases[] = {
        {"none of ours",
         {other},
         DriverVersionRule::kHighest,
         1,
         {"install C:\\Quivan\\driver\\win7\\quivandevices.inf"}},
        {"one current", {other, {{kOurs}, {Version(1, 3)}}}, DriverVersionRule::kHighest, 1, {}},
        {"one with driver 1.2: removed with its children, then installed",
         {{{kOurs, u"HID\\SIB1", u"HID\\SIB2"}, {Version(1, 2)}}},
         DriverVersionRule::kHighest,
         1,
         {"remove HID\\VID_FEED&PID_BEEF\\1", "remove HID\\SIB1", "remove HID\\SIB2",
          "remove root 0", "install C:\\Quivan\\driver\\win7\\quivandevices.inf"}},
        {"two current: the first met goes",
         {{{kOurs}, {Version(1, 3)}}, other, {{kOurs}, {Version(1, 4)}}},
         DriverVersionRule::kHighest,
         1,
         {"remove HID\\VID_FEED&PID_BEEF\\1", "remove root 0"}},
        {"no driver listed counts as older",
         {{{kOurs}, {}}, {{kOurs}, {Version(1, 3)}}},
         DriverVersionRule::kHighest,
         1,
         {"remove HID\\VID_FEED&PID_BEEF\\1", "remove root 0"}},
        // An older first driver and a newer one: the library keeps it, the driver tool not.
        {"highest of the compatible drivers",
         {{{kOurs}, {Version(1, 2), Version(1, 3)}}},
         DriverVersionRule::kHighest,
         1,
         {}},
        {"first of the compatible drivers",
         {{{kOurs}, {Version(1, 2), Version(1, 3)}}},
         DriverVersionRule::kFirst,
         1,
         {"remove HID\\VID_FEED&PID_BEEF\\1", "remove root 0",
          "install C:\\Quivan\\driver\\win7\\quivandevices.inf"}},
    };
    for (const auto& c : cases) {
        // A new fake for each row, so that log lines and removed roots do not carry over.
        FakeDeviceManager devices;
        devices.devices = c.devices;
        EXPECT_EQ(VerifyVirtualDevice(devices, kPackage, c.rule), c.result) << c.name;
        EXPECT_EQ(devices.log, c.log) << c.name;
    }
}

TEST(VirtualDeviceCheckTest, FailuresAndSystemsWithoutAPackage) {
    FakeDeviceManager unlisted;
    // With no list the check goes straight to installing, and the 0 set below must come back
    // unchanged.
    unlisted.listable = false;
    unlisted.install_result = 0;
    EXPECT_EQ(VerifyVirtualDevice(unlisted, kPackage, DriverVersionRule::kHighest), 0);
    // This fake would answer an installation with 1, so the expected 0 can only come from the
    // missing package.
    FakeDeviceManager empty;
    EXPECT_EQ(VerifyVirtualDevice(empty, u"", DriverVersionRule::kHighest), 0);
    EXPECT_TRUE(empty.log.empty()) << "nothing is installed without a package";

    // A failed removal of an older device ends the check with 1, installing nothing.
    FakeDeviceManager stuck;
    // The first child is removed and the sibling refuses, so the log ends there: neither the
    // root's removal nor an installation follows.
    stuck.devices = {{{kOurs, u"HID\\SIB1"}, {Version(1, 0)}}};
    stuck.failing = u"HID\\SIB1";
    EXPECT_EQ(VerifyVirtualDevice(stuck, kPackage, DriverVersionRule::kHighest), 1);
    EXPECT_EQ(stuck.log,
              (std::vector<std::string>{"remove HID\\VID_FEED&PID_BEEF\\1", "remove HID\\SIB1"}));
}

TEST(VirtualDeviceCheckTest, RemovingRemovesEveryDeviceOfOursUntilAFailure) {
    FakeDeviceManager devices;
    // Root 0 is removed although its driver is current, and root 1 is passed over. Root 2 fails at
    // its sibling, so root 3, also ours, is never reached and does not appear in the log.
    devices.devices = {{{kOurs}, {Version(1, 3)}},
                       {{u"USB\\OTHER"}, {}},
                       {{u"HID\\FEED_BEEF_2", u"HID\\SIB"}, {Version(1, 0)}},
                       {{u"HID\\FEED_BEEF_3"}, {Version(1, 0)}}};
    devices.failing = u"HID\\SIB";
    // The result is 1 despite the failure, so only the log shows where the removal stopped.
    EXPECT_EQ(RemoveVirtualDevices(devices), 1);
    EXPECT_EQ(devices.log,
              (std::vector<std::string>{"remove HID\\VID_FEED&PID_BEEF\\1", "remove root 0",
                                        "remove HID\\FEED_BEEF_2", "remove HID\\SIB"}));
}

}  // namespace
}  // namespace quivan::install
