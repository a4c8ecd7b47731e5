/*
 * Receives commands as datagrams on one socket and sends answers from another. SendBytes uses the
 * stored reply address, which a lock guards because it can change while other threads send,
 * whereas SendBytesTo takes its address from the caller and needs no lock. Receive loops over
 * unusable datagrams until it has a good one, an error or a stop. StopReceiving only ends
 * receiving, while Shutdown also closes both sockets.
 */
#include "host/connection/wifi_network_udp.h"

#include <string>

#include "base/log.h"

namespace quivan {

namespace {
// The error a receive reports once the link has been stopped.
constexpr int kStoppedError = -2;
}  // namespace

CWifiNetwork_UDP::CWifiNetwork_UDP(SystemPort& system, UdpPorts ports)
    : system_(system), ports_(ports) {
    StartSocketLibrary();
    send_socket_ = Socket::Udp();
    receive_socket_ = Socket::Udp();
    // Must come before the bind to have an effect on it.
    receive_socket_.SetReuseAddress();
    bind_error_ = receive_socket_.Bind(0, ports_.listen);
}

CWifiNetwork_UDP::~CWifiNetwork_UDP() = default;

int CWifiNetwork_UDP::Send(const uint8_t*, int, int*) {
    return 0;
}

int CWifiNetwork_UDP::SendBytes(const uint8_t* bytes, int length) {
    std::lock_guard lock(reply_lock_);
    return send_socket_.SendTo(bytes, static_cast<size_t>(length), reply_address_, ports_.reply);
}

int CWifiNetwork_UDP::SendBytesTo(Ipv4 address, const uint8_t* bytes, int length) {
    return send_socket_.SendTo(bytes, static_cast<size_t>(length), address, ports_.reply);
}

void CWifiNetwork_UDP::SetReplyAddress(Ipv4 address) {
    std::lock_guard lock(reply_lock_);
    reply_address_ = address;
}

int CWifiNetwork_UDP::SendOverlapped(const uint8_t*, int) {
    return 0;
}

int CWifiNetwork_UDP::WaitSendDone(int*) {
    return 0;
}

int CWifiNetwork_UDP::Receive(uint8_t* buffer, int capacity, int* received, Ipv4* sender) {
    for (;;) {
        Ipv4 from = 0;
        uint16_t from_port = 0;
        int length =
            receive_socket_.ReceiveFrom(buffer, static_cast<size_t>(capacity), &from, &from_port);
        // Tested before the length, because a shutdown may wake the call with an error or with 0
        // bytes. Without this order a stop could be reported as a socket error or dropped as an
        // empty datagram.
        if (stopping_.load()) {
            *received = -1;
            return kStoppedError;
        }
        if (length < 0) {
            *received = -1;
            return LastSocketError();
        }
        // With a capacity of 1024, lengths 1 to 1024 pass; a length of 0 or one above 1024 is
        // logged and the wait starts again, so the caller never sees a cut-off command.
        if (length == 0 || length > capacity) {
            Log("udp: dropped a datagram of %d bytes from %s:%u (accepted: 1 to %d)", length,
                FormatIpv4(from).c_str(), from_port, capacity);
            continue;
        }
        *received = length;
        if (sender)
            *sender = from;
        return 0;
    }
}

void CWifiNetwork_UDP::GetPeerText(char16_t* text, int capacity) {
    Ipv4 address;
    {
        // Only the copy is made under the lock; formatting works on the copy and does not delay
        // senders.
        std::lock_guard lock(reply_lock_);
        address = reply_address_;
    }
    std::string dotted = FormatIpv4(address);
    // Dotted addresses are plain ASCII, so widening byte by byte gives correct UTF-16.
    std::u16string wide(dotted.begin(), dotted.end());
    CopyToTextBuffer(text, capacity, wide.data(), static_cast<int>(wide.size()));
}

void CWifiNetwork_UDP::StopReceiving() {
    // Set before the shutdown, so that the receive it wakes already finds the flag.
    stopping_.store(true);
    receive_socket_.Shutdown();
}

void CWifiNetwork_UDP::Shutdown() {
    StopReceiving();
    receive_socket_.Close();
    send_socket_.Close();
}

// Writes one line per usable address, in the form "-adapter : address". Returns 0 if there is no
// room or the addresses cannot be read, otherwise 1, even when each row was skipped and the
// listing is empty.
int CWifiNetwork_UDP::GetLocalText(char16_t* text, int capacity) {
    if (capacity <= 0)
        return 0;
    std::vector<Ipv4AddressRow> rows;
    if (!system_.ReadIpv4Addresses(rows))
        return 0;
    constexpr Ipv4 kLoopback = MakeIpv4(127, 0, 0, 1);
    constexpr size_t kLongestAdapterName = 128;
    std::u16string listing;
    for (const auto& row : rows) {
        if (row.address == kLoopback)
            continue;
        if (row.adapter_name.empty() || row.adapter_name.size() > kLongestAdapterName)
            continue;
        std::string dotted = FormatIpv4(row.address);
        listing += u"-";
        listing += row.adapter_name;
        listing += u" : ";
        listing.append(dotted.begin(), dotted.end());
        listing += u"\n";
    }
    CopyToTextBuffer(text, capacity, listing.data(), static_cast<int>(listing.size()));
    return 1;
}

int CWifiNetwork_UDP::Accept() {
    return 0;
}

int CWifiNetwork_UDP::GetLinkKind() {
    return kLinkWifiDatagram;
}

}  // namespace quivan
