/*
 * Keeps the admitted senders under one mutex; 0 means the Bluetooth connection and never enters
 * the address set, so its admission can be withdrawn without touching the Wi-Fi addresses.
 */
#include "host/dispatch/admitted_senders.h"

namespace quivan {

void AdmittedSenders::AdmitSender(Ipv4 sender) {
    std::lock_guard lock(lock_);
    if (sender == 0) {
        bluetooth_admitted_ = true;
    } else {
        addresses_.insert(sender);
    }
}

void AdmittedSenders::ForgetBluetoothSender() {
    std::lock_guard lock(lock_);
    bluetooth_admitted_ = false;
}

bool AdmittedSenders::IsAdmittedSender(Ipv4 sender) const {
    std::lock_guard lock(lock_);
    return sender == 0 ? bluetooth_admitted_ : addresses_.count(sender) > 0;
}

}  // namespace quivan
