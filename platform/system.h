// SystemPort: what core asks of the operating system about the machine itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ipv4.h"

namespace quivan {

// One row of the machine's IPv4 address table, with the adapter that carries it.
struct Ipv4AddressRow {
    Ipv4 address = 0;
    uint32_t interface_index = 0;
    // The adapter's friendly name; empty when no adapter has this interface index.
    std::u16string adapter_name;
};

class SystemPort {
public:
    virtual ~SystemPort() = default;
    // The computer's name.
    virtual std::string HostName() = 0;
    // The IPv4 address table in the system's order; false when it cannot be read.
    virtual bool ReadIpv4Addresses(std::vector<Ipv4AddressRow>& rows) = 0;
};

}  // namespace quivan
