// AddressWatchPort over a netlink route socket subscribed to IPv4 address changes.
#pragma once

#include "platform/address_watch.h"

namespace quivan {

class NetlinkAddressWatch : public AddressWatchPort {
public:
    NetlinkAddressWatch();
    ~NetlinkAddressWatch() override;
    NetlinkAddressWatch(const NetlinkAddressWatch&) = delete;
    NetlinkAddressWatch& operator=(const NetlinkAddressWatch&) = delete;

    bool IsOpen() const { return socket_ >= 0 && wake_ >= 0; }
    bool WaitForChange() override;
    void Cancel() override;

private:
    int socket_ = -1;
    int wake_ = -1;  // eventfd written by Cancel
};

}  // namespace quivan
