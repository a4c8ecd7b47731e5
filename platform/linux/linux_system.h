// SystemPort on Linux.
#pragma once

#include "platform/system.h"

namespace quivan {

class LinuxSystem : public SystemPort {
public:
    std::string HostName() override;
    bool ReadIpv4Addresses(std::vector<Ipv4AddressRow>& rows) override;
};

}  // namespace quivan
