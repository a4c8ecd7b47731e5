// The phones the user has accepted or refused during this run of the host. The lists only
// grow and are lost at exit; they share the profile's list lock.
#pragma once

#include <algorithm>
#include <mutex>
#include <vector>

#include "host/connection/security_profile.h"

namespace quivan {

class DecisionLists {
public:
    explicit DecisionLists(std::mutex& lock) : lock_(lock) {}

    void Accept(const PhoneId& id) {
        std::lock_guard guard(lock_);
        accepted_.push_back(id);
    }
    void Refuse(const PhoneId& id) {
        std::lock_guard guard(lock_);
        refused_.push_back(id);
    }
    bool IsAccepted(const PhoneId& id) const {
        std::lock_guard guard(lock_);
        return std::find(accepted_.begin(), accepted_.end(), id) != accepted_.end();
    }
    bool IsRefused(const PhoneId& id) const {
        std::lock_guard guard(lock_);
        return std::find(refused_.begin(), refused_.end(), id) != refused_.end();
    }

private:
    std::mutex& lock_;
    std::vector<PhoneId> accepted_;
    std::vector<PhoneId> refused_;
};

}  // namespace quivan
