/*
 * Start runs a thread that blocks in WaitForChange and publishes a fresh listing each time it
 * returns true; Stop ends that wait and joins.
 */
#include "host/connection/address_watcher.h"

namespace quivan {

namespace {
constexpr int kListingCapacity = 1024;
}  // namespace

AddressWatcher::AddressWatcher(AddressWatchPort& watch, CNetwork& datagram_link,
                               StatusModel& status)
    : watch_(watch), link_(datagram_link), status_(status) {}

AddressWatcher::~AddressWatcher() {
    Stop();
}

void AddressWatcher::Start() {
    thread_ = std::thread([this] { Run(); });
}

void AddressWatcher::Stop() {
    if (!thread_.joinable())
        return;
    // The cancel has to come before the join, which would otherwise wait on a thread still blocked
    // in WaitForChange.
    watch_.Cancel();
    thread_.join();
}

void AddressWatcher::Run() {
    while (watch_.WaitForChange()) {
        char16_t listing[kListingCapacity] = {};
        link_.GetLocalText(listing, kListingCapacity);
        status_.SetField(StatusField::kAddressList, listing);
        status_.Publish();
    }
}

}  // namespace quivan
