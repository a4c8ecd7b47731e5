// Keeps the address list of the status current: a thread that wakes on every change of the
// machine's IPv4 addresses and refreshes the field from the datagram link's listing.
#pragma once

#include <thread>

#include "host/connection/network.h"
#include "host/status/status_model.h"
#include "platform/address_watch.h"

namespace quivan {

class AddressWatcher {
public:
    AddressWatcher(AddressWatchPort& watch, CNetwork& datagram_link, StatusModel& status);
    ~AddressWatcher();

    void Start();
    void Stop();

private:
    void Run();

    AddressWatchPort& watch_;
    CNetwork& link_;
    StatusModel& status_;
    std::thread thread_;
};

}  // namespace quivan
