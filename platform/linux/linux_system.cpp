/*
 * Answers the host name and the IPv4 addresses of the network interfaces straight from the C
 * library, with one row for each address rather than each interface.
 */
#include "platform/linux/linux_system.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include "base/utf16.h"

namespace quivan {

std::string LinuxSystem::HostName() {
    char name[256] = {};
    // The last byte is held back and stays zero, so the name is terminated even if it was cut
    // short.
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

bool LinuxSystem::ReadIpv4Addresses(std::vector<Ipv4AddressRow>& rows) {
    rows.clear();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        Ipv4AddressRow row;
        row.address = ntohl(address->sin_addr.s_addr);
        row.interface_index = if_nametoindex(entry->ifa_name);
        // The interface name is the adapter's name here; it always exists for a row.
        row.adapter_name = Utf8ToUtf16(entry->ifa_name);
        rows.push_back(std::move(row));
    }
    freeifaddrs(list);
    return true;
}

}  // namespace quivan
