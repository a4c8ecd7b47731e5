// AddressWatchPort on Windows: IP Helper's address-change notification, waited for together
// with a cancel event.
#pragma once

#include "platform/address_watch.h"

namespace quivan {

class Win32AddressWatch : public AddressWatchPort {
public:
    Win32AddressWatch();
    ~Win32AddressWatch() override;
    Win32AddressWatch(const Win32AddressWatch&) = delete;
    Win32AddressWatch& operator=(const Win32AddressWatch&) = delete;

    bool IsOpen() const { return changed_ != nullptr && cancel_ != nullptr; }
    bool WaitForChange() override;
    void Cancel() override;

private:
    void* changed_ = nullptr;     // event of the pending notification
    void* cancel_ = nullptr;      // manual-reset event set by Cancel
    void* overlapped_ = nullptr;  // the notification's record; lives as long as the watch
};

}  // namespace quivan
