// SystemPort on Windows: the computer name and the IPv4 address table with the adapters'
// friendly names (IP Helper).
#pragma once

#include "platform/system.h"

namespace quivan {

class Win32System : public SystemPort {
public:
    std::string HostName() override;
    bool ReadIpv4Addresses(std::vector<Ipv4AddressRow>& rows) override;
};

}  // namespace quivan
