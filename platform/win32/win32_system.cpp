#include "platform/win32/win32_system.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
// clang-format on

#include <map>
#include <vector>

#include "base/utf16.h"
#include "platform/win32/wide_text.h"

namespace quivan {

namespace {

// The friendly name of every adapter, by interface index; empty when the list cannot be read.
std::map<uint32_t, std::u16string> AdapterNames() {
    std::map<uint32_t, std::u16string> names;
    ULONG size = 0;
    constexpr ULONG kFlags = GAA_FLAG_INCLUDE_PREFIX;
    if (GetAdaptersAddresses(AF_UNSPEC, kFlags, nullptr, nullptr, &size) != ERROR_BUFFER_OVERFLOW) {
        return names;
    }
    // The list can grow between the two calls: ask again with the size then reported.
    std::vector<uint8_t> buffer;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        result =
            GetAdaptersAddresses(AF_UNSPEC, kFlags, nullptr,
                                 reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    if (result != NO_ERROR)
        return names;
    for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter;
         adapter = adapter->Next) {
        names[adapter->IfIndex] =
            adapter->FriendlyName ? FromWide(adapter->FriendlyName) : std::u16string();
    }
    return names;
}

}  // namespace

std::string Win32System::HostName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &length))
        return {};
    return Utf16ToUtf8(FromWide(std::wstring_view(name, length)));
}

bool Win32System::ReadIpv4Addresses(std::vector<Ipv4AddressRow>& rows) {
    rows.clear();
    // First with room for a one-row table, then with the size the call asks for.
    ULONG size = sizeof(MIB_IPADDRTABLE);
    std::vector<uint8_t> buffer(size);
    DWORD result = ERROR_INSUFFICIENT_BUFFER;
    for (int attempt = 0; attempt < 3 && result == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
        buffer.resize(size);
        result = GetIpAddrTable(reinterpret_cast<MIB_IPADDRTABLE*>(buffer.data()), &size, FALSE);
    }
    if (result != NO_ERROR)
        return false;
    const auto* table = reinterpret_cast<const MIB_IPADDRTABLE*>(buffer.data());
    const std::map<uint32_t, std::u16string> names = AdapterNames();
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const MIB_IPADDRROW& entry = table->table[i];
        Ipv4AddressRow row;
        row.address = ntohl(entry.dwAddr);
        row.interface_index = entry.dwIndex;
        if (auto found = names.find(entry.dwIndex); found != names.end()) {
            row.adapter_name = found->second;
        }
        rows.push_back(std::move(row));
    }
    return true;
}

}  // namespace quivan
