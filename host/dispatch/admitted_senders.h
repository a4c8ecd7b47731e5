// The phones the host has admitted: IPv4 addresses of Wi-Fi phones that were sent the
// admission result 6, and one flag for the current Bluetooth connection.
#pragma once

#include <mutex>
#include <unordered_set>

#include "base/ipv4.h"

namespace quivan {

class AdmittedSenders {
public:
    // A non-zero address joins the set; 0 admits the current Bluetooth connection.
    void AdmitSender(Ipv4 sender);
    void ForgetBluetoothSender();
    // For 0 (a packet from the Bluetooth connection) the Bluetooth flag, else set membership.
    bool IsAdmittedSender(Ipv4 sender) const;

private:
    mutable std::mutex lock_;
    std::unordered_set<Ipv4> addresses_;
    bool bluetooth_admitted_ = false;
};

}  // namespace quivan
