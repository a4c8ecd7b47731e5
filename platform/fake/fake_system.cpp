/*
 * Hands out the host name and address rows the test stored; a refused read leaves out unchanged.
 */
#include "platform/fake/fake_system.h"

namespace quivan {

std::string FakeSystem::HostName() {
    return host_name;
}

bool FakeSystem::ReadIpv4Addresses(std::vector<Ipv4AddressRow>& out) {
    if (!address_table_readable)
        return false;
    out = rows;
    return true;
}

}  // namespace quivan
