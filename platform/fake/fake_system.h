// SystemPort for tests: answers with what the test put in.
#pragma once

#include "platform/system.h"

namespace quivan {

class FakeSystem : public SystemPort {
public:
    std::string host_name = "PC1";
    std::vector<Ipv4AddressRow> rows;
    bool address_table_readable = true;

    std::string HostName() override;
    bool ReadIpv4Addresses(std::vector<Ipv4AddressRow>& out) override;
};

}  // namespace quivan
