/*
 * Wraps one UDP socket as a phone's end of the link and builds the packets that travel over it.
 * Open must succeed first, because sending and receiving share the socket it binds; the same port
 * number is both bound locally and used as the destination. Ask is a send followed by one receive,
 * and Drain is receives repeated until nothing is waiting. The packet builders hold no state: they
 * convert ids and text and pass them to the protocol serializers, marked as the Wi-Fi datagram
 * link.
 */
#include "tools/phone/phone_client.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "base/utf16.h"
#include "protocol/admission_request.h"
#include "protocol/command_packet.h"
#include "protocol/discovery.h"
#include "protocol/link_kind.h"

namespace quivan::phone {

bool PhoneClient::Open(std::string* error) {
    socket_ = Socket::Udp();
    if (!socket_.IsOpen()) {
        if (error)
            *error = "cannot create a UDP socket";
        return false;
    }
    // The host binds its command port on every address; the phone shares it on its own.
    socket_.SetReuseAddress();
    socket_.SetBroadcast();
    if (int code = socket_.Bind(options_.bind_address, options_.port); code != 0) {
        if (error) {
            *error = "cannot bind " + FormatIpv4(options_.bind_address) + ":" +
                     std::to_string(options_.port) + " (" + std::strerror(code) + ")";
        }
        return false;
    }
    return true;
}

bool PhoneClient::Send(const std::vector<uint8_t>& packet) {
    return SendTo(packet, options_.host_address);
}

bool PhoneClient::SendTo(const std::vector<uint8_t>& packet, Ipv4 address) {
    return socket_.SendTo(packet.data(), packet.size(), address, options_.port) ==
           static_cast<int>(packet.size());
}

std::optional<Datagram> PhoneClient::Receive(std::chrono::milliseconds timeout) {
    // A remaining time computed from a deadline can be zero or negative. A zero socket timeout
    // commonly means waiting without limit, so the shortest wait is 1 ms.
    if (timeout.count() < 1)
        timeout = std::chrono::milliseconds(1);
    socket_.SetReceiveTimeout(timeout);
    Datagram datagram;
    // 65536 bytes is more than a UDP datagram can carry, so none is cut short; the buffer shrinks
    // to the received length afterwards.
    datagram.bytes.resize(65536);
    int length =
        socket_.ReceiveFrom(datagram.bytes.data(), datagram.bytes.size(), &datagram.from, nullptr);
    if (length < 0)
        return std::nullopt;
    datagram.bytes.resize(static_cast<size_t>(std::min(length, 65536)));
    return datagram;
}

std::optional<Datagram> PhoneClient::Ask(const std::vector<uint8_t>& packet,
                                         std::chrono::milliseconds timeout) {
    if (!Send(packet))
        return std::nullopt;
    return Receive(timeout);
}

void PhoneClient::Drain() {
    while (Receive(std::chrono::milliseconds(1))) {
    }
}

std::vector<uint8_t> MakePing() {
    return SerializePing(kLinkWifiDatagram);
}

std::vector<uint8_t> MakeTextCommand(uint8_t code, const std::string& text) {
    return SerializeTextCommand(code, text, kLinkWifiDatagram);
}

std::vector<uint8_t> MakeDiscovery(const uint8_t (&phone_id)[8]) {
    PhoneId id;
    std::copy(std::begin(phone_id), std::end(phone_id), id.begin());
    return SerializeDiscoveryRequest(kLinkWifiDatagram, id);
}

std::vector<uint8_t> MakeAdmissionRequest(const uint8_t (&phone_id)[8], const std::string& name,
                                          const std::string& version, const std::string& os,
                                          const std::optional<std::string>& password) {
    PhoneId id;
    std::copy(std::begin(phone_id), std::end(phone_id), id.begin());
    return SerializeAdmissionRequest(kLinkWifiDatagram, id, Utf8ToUtf16(name), version, os,
                                     password);
}

std::optional<DiscoveryAnswer> ParseDiscoveryReply(const std::vector<uint8_t>& reply) {
    // The qualifier is needed: inside this namespace the plain name finds this function and hides
    // the protocol's parser.
    auto parsed = quivan::ParseDiscoveryReply(reply.data(), reply.size());
    if (!parsed)
        return std::nullopt;
    return DiscoveryAnswer{parsed->policy, Utf16ToUtf8(parsed->host_name)};
}

std::optional<std::vector<uint8_t>> ParseHex(const std::string& text) {
    std::vector<uint8_t> bytes;
    // The first digit of a pair waits here, and -1 means none is waiting. For "7f", 7 is stored,
    // then 7 << 4 | 15 gives 127.
    int high = -1;
    for (char c : text) {
        int value;
        if (c >= '0' && c <= '9') {
            value = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            value = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            value = c - 'A' + 10;
        } else if (c == ' ' || c == ':' || c == '-') {
            // Separators may stand only between whole bytes: "01:ff" is accepted, "0 1" is not.
            if (high >= 0)
                return std::nullopt;
            continue;
        } else {
            return std::nullopt;
        }
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | value));
            high = -1;
        }
    }
    if (high >= 0)
        return std::nullopt;
    return bytes;
}

std::string FormatHex(const std::vector<uint8_t>& bytes) {
    std::string text;
    // Exactly enough for a space, two digits and the terminating zero.
    char digits[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(digits, sizeof digits, i ? " %02x" : "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

}  // namespace quivan::phone
