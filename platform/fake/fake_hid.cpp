/*
 * Keeps pretend HID devices whose state is shared between the test and the opened handles.
 * AddDevice returns the same state object that OpenDevice later wraps, so reports written through
 * a handle show up in the test's pointer, and a change to write_succeeds also affects handles that
 * are already open.
 */
#include "platform/fake/fake_hid.h"

namespace quivan {
namespace {

class FakeHidDevice : public HidDevice {
public:
    explicit FakeHidDevice(std::shared_ptr<FakeHidDeviceState> state) : state_(std::move(state)) {}

    bool WriteReport(const uint8_t* report, size_t size) override {
        // Recorded before the result is chosen, so a write that is set to fail still appears in
        // reports.
        state_->reports.emplace_back(report, report + size);
        return state_->write_succeeds;
    }

private:
    std::shared_ptr<FakeHidDeviceState> state_;
};

bool SameIdentity(const HidDeviceIdentity& a, const HidDeviceIdentity& b) {
    return a.vendor_id == b.vendor_id && a.product_id == b.product_id &&
           a.usage_page == b.usage_page && a.usage == b.usage;
}

}  // namespace

std::shared_ptr<FakeHidDeviceState> FakeHidPort::AddDevice(const HidDeviceIdentity& identity) {
    auto state = std::make_shared<FakeHidDeviceState>();
    state->identity = identity;
    devices.push_back(state);
    return state;
}

std::unique_ptr<HidDevice> FakeHidPort::OpenDevice(const HidDeviceIdentity& wanted) {
    // Among devices with equal identities the earliest in the list wins.
    for (const auto& device : devices) {
        if (SameIdentity(device->identity, wanted)) {
            return std::make_unique<FakeHidDevice>(device);
        }
    }
    return nullptr;
}

}  // namespace quivan
