// For tests: a sysfs tree of hidraw devices and a directory of stand-in device nodes (plain
// files) under a temporary directory, removed at the end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/temp_folder.h"

namespace quivan {

// A report descriptor with one application collection of the given usage page and usage.
inline std::vector<uint8_t> OneCollectionDescriptor(uint16_t usage_page, uint8_t usage) {
    std::vector<uint8_t> d;
    if (usage_page > 0xFF) {
        d = {0x06, static_cast<uint8_t>(usage_page), static_cast<uint8_t>(usage_page >> 8)};
    } else {
        d = {0x05, static_cast<uint8_t>(usage_page)};
    }
    const uint8_t rest[] = {0x09, usage, 0xA1, 0x01, 0x85, 0x10, 0x75, 0x08,
                            0x95, 0x40,  0x09, 0x01, 0x91, 0x02, 0xC0};
    d.insert(d.end(), std::begin(rest), std::end(rest));
    return d;
}

class HidrawTestTree {
public:
    HidrawTestTree() {
        std::filesystem::create_directories(sys() + "/class/hidraw");
        std::filesystem::create_directories(dev());
    }
    HidrawTestTree(const HidrawTestTree&) = delete;
    HidrawTestTree& operator=(const HidrawTestTree&) = delete;

    std::string sys() const { return root_ + "/sys"; }
    std::string dev() const { return root_ + "/dev"; }
    std::string node(const std::string& name) const { return dev() + "/" + name; }

    // Adds hidraw device `name` the way the kernel shows it: a directory under
    // class/hidraw whose "device" link leads to the HID device's uevent and report
    // descriptor; `with_node` also creates its (empty) device node.
    void Add(const std::string& name, uint16_t vendor, uint16_t product,
             const std::vector<uint8_t>& descriptor, bool with_node = true) {
        char hid_name[32];
        std::snprintf(hid_name, sizeof hid_name, "0003:%04X:%04X.%04zX", vendor, product, ++count_);
        const std::string hid_dir = sys() + "/devices/virtual/" + hid_name;
        std::filesystem::create_directories(hid_dir + "/hidraw/" + name);
        char id[64];
        std::snprintf(id, sizeof id, "HID_ID=0003:%08X:%08X\n", vendor, product);
        std::ofstream(hid_dir + "/uevent") << "DRIVER=hid-generic\n"
                                           << id << "HID_NAME=test device\n";
        std::ofstream(hid_dir + "/report_descriptor", std::ios::binary)
            .write(reinterpret_cast<const char*>(descriptor.data()),
                   static_cast<std::streamsize>(descriptor.size()));
        const std::string class_entry = sys() + "/class/hidraw/" + name;
        std::filesystem::create_directory_symlink(hid_dir + "/hidraw/" + name, class_entry);
        std::filesystem::create_directory_symlink(hid_dir, hid_dir + "/hidraw/" + name + "/device");
        if (with_node)
            std::ofstream(node(name)).flush();
    }

    std::vector<uint8_t> NodeContents(const std::string& name) const {
        std::ifstream file(node(name), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file),
                                    std::istreambuf_iterator<char>());
    }

private:
    testing::TempFolder folder_{"quivan-hidraw"};
    std::string root_ = folder_.Path().string();
    size_t count_ = 0;
};

}  // namespace quivan
