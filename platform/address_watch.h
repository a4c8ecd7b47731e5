// AddressWatchPort: tells when an IPv4 address of the machine changes.
#pragma once

namespace quivan {

class AddressWatchPort {
public:
    virtual ~AddressWatchPort() = default;
    // Blocks until an IPv4 address is added or removed; false once Cancel was called or the
    // watch failed.
    virtual bool WaitForChange() = 0;
    // Wakes WaitForChange for good. Safe from any thread.
    virtual void Cancel() = 0;
};

}  // namespace quivan
