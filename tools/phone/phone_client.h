// The phone's side of the datagram link: sends command packets to a host and receives its
// answers on the phone's own reply port, as a phone on the network does. Several phones can
// run on one machine by binding different loopback addresses (127.0.0.2, 127.0.0.3, ...).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/ipv4.h"
#include "base/socket.h"

namespace quivan::phone {

struct PhoneOptions {
    Ipv4 bind_address = 0;  // the phone's own address (0: any)
    Ipv4 host_address = MakeIpv4(127, 0, 0, 1);
    uint16_t port = 28451;  // the host's command port and the phone's reply port
};

struct Datagram {
    std::vector<uint8_t> bytes;
    Ipv4 from = 0;
};

class PhoneClient {
public:
    explicit PhoneClient(const PhoneOptions& options) : options_(options) {}

    // Binds the reply socket; false with a reason when that fails.
    bool Open(std::string* error);
    const PhoneOptions& Options() const { return options_; }

    // Sends one datagram to the host (or to address, for a broadcast).
    bool Send(const std::vector<uint8_t>& packet);
    bool SendTo(const std::vector<uint8_t>& packet, Ipv4 address);
    // The next datagram that arrives within timeout.
    std::optional<Datagram> Receive(std::chrono::milliseconds timeout);
    // Sends and waits for the first answer.
    std::optional<Datagram> Ask(const std::vector<uint8_t>& packet,
                                std::chrono::milliseconds timeout);
    // Drops every answer already waiting.
    void Drain();

private:
    PhoneOptions options_;
    Socket socket_;
};

// Packets as a Wi-Fi phone builds them.
std::vector<uint8_t> MakePing();
// A text command (0, 1, 7 or 9): the text from byte 1, the link kind in the last byte.
std::vector<uint8_t> MakeTextCommand(uint8_t code, const std::string& text);
// Discovery request: 16, link kind 1, the 8-byte phone id.
std::vector<uint8_t> MakeDiscovery(const uint8_t (&phone_id)[8]);

// Admission request: 17 with a password, 18 without; name in UTF-16LE, version and OS narrow.
// Each field is cut to what its length byte can count.
std::vector<uint8_t> MakeAdmissionRequest(const uint8_t (&phone_id)[8], const std::string& name,
                                          const std::string& version, const std::string& os,
                                          const std::optional<std::string>& password);

struct DiscoveryAnswer {
    uint8_t policy = 0;
    std::string host_name;  // UTF-8
};
// A discovery reply, or nothing.
std::optional<DiscoveryAnswer> ParseDiscoveryReply(const std::vector<uint8_t>& reply);

// "01 ff 7f" or "01ff7f" to bytes; nothing when the text is not hex.
std::optional<std::vector<uint8_t>> ParseHex(const std::string& text);
std::string FormatHex(const std::vector<uint8_t>& bytes);

}  // namespace quivan::phone
