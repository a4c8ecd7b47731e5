#include "platform/linux/hidraw_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <system_error>

#include "base/log.h"
#include "base/regular_file.h"

namespace quivan {
namespace {

namespace fs = std::filesystem;

// Short item types and tags of report descriptors.
constexpr int kTypeMain = 0;
constexpr int kTypeGlobal = 1;
constexpr int kTypeLocal = 2;
constexpr int kTagCollection = 0xA;
constexpr int kTagEndCollection = 0xC;
constexpr int kTagUsagePage = 0x0;
constexpr int kTagPush = 0xA;
constexpr int kTagPop = 0xB;
constexpr int kTagUsage = 0x0;
constexpr uint8_t kLongItemPrefix = 0xFE;

class HidrawDevice : public HidDevice {
public:
    explicit HidrawDevice(int fd) : fd_(fd) {}
    ~HidrawDevice() override { ::close(fd_); }

    bool WriteReport(const uint8_t* report, size_t size) override {
        ssize_t written;
        do {
            written = ::write(fd_, report, size);
        } while (written < 0 && errno == EINTR);
        return written == static_cast<ssize_t>(size);
    }

private:
    int fd_;
};

bool ReadFile(const fs::path& path, std::string& contents) {
    const std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path);
    if (!bytes)
        return false;
    contents.assign(bytes->begin(), bytes->end());
    return true;
}

// hidraw device names in number order ("hidraw2" before "hidraw10").
std::vector<std::string> HidrawNames(const fs::path& class_dir) {
    std::vector<std::pair<unsigned long, std::string>> found;
    std::error_code error;
    for (fs::directory_iterator it(class_dir, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        const std::string digits = name.rfind("hidraw", 0) == 0 ? name.substr(6) : "";
        if (digits.empty() || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        found.emplace_back(std::stoul(digits), name);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& [number, name] : found)
        names.push_back(std::move(name));
    return names;
}

}  // namespace

std::vector<HidCollectionUsage> TopLevelCollections(std::span<const uint8_t> descriptor) {
    struct Globals {
        uint16_t usage_page = 0;
    };
    std::vector<HidCollectionUsage> collections;
    std::vector<Globals> stack;
    Globals globals;
    bool have_usage = false;
    HidCollectionUsage first_usage;  // the first Usage since the last main item
    int depth = 0;

    size_t at = 0;
    while (at < descriptor.size()) {
        const uint8_t prefix = descriptor[at];
        if (prefix == kLongItemPrefix) {
            if (at + 1 >= descriptor.size())
                break;
            const size_t skip = 3 + static_cast<size_t>(descriptor[at + 1]);
            if (skip > descriptor.size() - at)
                break;
            at += skip;
            continue;
        }
        const size_t size = (prefix & 0x3) == 3 ? 4 : (prefix & 0x3);
        if (size > descriptor.size() - at - 1)
            break;
        uint32_t data = 0;
        for (size_t i = 0; i < size; ++i)
            data |= uint32_t{descriptor[at + 1 + i]} << (8 * i);
        const int type = (prefix >> 2) & 0x3;
        const int tag = prefix >> 4;
        at += 1 + size;

        if (type == kTypeGlobal) {
            if (tag == kTagUsagePage) {
                globals.usage_page = static_cast<uint16_t>(data);
            } else if (tag == kTagPush) {
                stack.push_back(globals);
            } else if (tag == kTagPop && !stack.empty()) {
                globals = stack.back();
                stack.pop_back();
            }
        } else if (type == kTypeLocal) {
            if (tag == kTagUsage && !have_usage) {
                have_usage = true;
                // A four-byte usage carries its own usage page in the high half.
                first_usage.usage_page =
                    size == 4 ? static_cast<uint16_t>(data >> 16) : globals.usage_page;
                first_usage.usage = static_cast<uint16_t>(data);
            }
        } else if (type == kTypeMain) {
            if (tag == kTagCollection) {
                if (depth == 0) {
                    collections.push_back(have_usage ? first_usage
                                                     : HidCollectionUsage{globals.usage_page, 0});
                }
                ++depth;
            } else if (tag == kTagEndCollection && depth > 0) {
                --depth;
            }
            have_usage = false;  // local items end at every main item
        }
    }
    return collections;
}

bool ParseHidId(const std::string& uevent, uint16_t& vendor_id, uint16_t& product_id) {
    std::istringstream lines(uevent);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("HID_ID=", 0) != 0)
            continue;
        unsigned bus = 0;
        unsigned long vendor = 0;
        unsigned long product = 0;
        if (std::sscanf(line.c_str() + 7, "%x:%lx:%lx", &bus, &vendor, &product) != 3) {
            return false;
        }
        if (vendor > 0xFFFF || product > 0xFFFF)
            return false;
        vendor_id = static_cast<uint16_t>(vendor);
        product_id = static_cast<uint16_t>(product);
        return true;
    }
    return false;
}

HidrawPort::HidrawPort(std::string sysfs_root, std::string dev_root)
    : sysfs_root_(std::move(sysfs_root)), dev_root_(std::move(dev_root)) {}

std::unique_ptr<HidDevice> HidrawPort::OpenDevice(const HidDeviceIdentity& wanted) {
    const fs::path class_dir = fs::path(sysfs_root_) / "class" / "hidraw";
    const HidCollectionUsage wanted_usage{wanted.usage_page, wanted.usage};
    for (const std::string& name : HidrawNames(class_dir)) {
        const fs::path device_dir = class_dir / name / "device";
        std::string uevent;
        std::string descriptor;
        uint16_t vendor_id = 0;
        uint16_t product_id = 0;
        if (!ReadFile(device_dir / "uevent", uevent) ||
            !ParseHidId(uevent, vendor_id, product_id) || vendor_id != wanted.vendor_id ||
            product_id != wanted.product_id) {
            continue;
        }
        if (!ReadFile(device_dir / "report_descriptor", descriptor))
            continue;
        const auto collections = TopLevelCollections(std::span<const uint8_t>(
            reinterpret_cast<const uint8_t*>(descriptor.data()), descriptor.size()));
        if (std::find(collections.begin(), collections.end(), wanted_usage) == collections.end()) {
            continue;
        }
        const std::string node = (fs::path(dev_root_) / name).string();
        const int fd = ::open(node.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            Log("hid: cannot open %s: %s", node.c_str(), std::strerror(errno));
            continue;
        }
        return std::make_unique<HidrawDevice>(fd);
    }
    return nullptr;
}

}  // namespace quivan
