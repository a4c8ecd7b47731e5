// HidPort for tests: a list of present devices, each recording the reports written to it.
#pragma once

#include <memory>
#include <vector>

#include "platform/hid.h"

namespace quivan {

struct FakeHidDeviceState {
    HidDeviceIdentity identity;
    bool write_succeeds = true;
    std::vector<std::vector<uint8_t>> reports;  // every report written, in order
};

class FakeHidPort : public HidPort {
public:
    // Devices the port reports as present, in enumeration order; shared with opened devices.
    std::vector<std::shared_ptr<FakeHidDeviceState>> devices;

    std::shared_ptr<FakeHidDeviceState> AddDevice(const HidDeviceIdentity& identity);
    std::unique_ptr<HidDevice> OpenDevice(const HidDeviceIdentity& wanted) override;
};

}  // namespace quivan
