#include "tools/phone/phone_client.h"

#include <cstdio>
#include <cstring>

#include "base/utf16.h"

namespace quivan::phone {

namespace {
constexpr int kPacketSize = 1024;
constexpr uint8_t kLinkWifiDatagram = 1;
}  // namespace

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
    if (timeout.count() < 1)
        timeout = std::chrono::milliseconds(1);
    socket_.SetReceiveTimeout(timeout);
    Datagram datagram;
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
    std::vector<uint8_t> packet(kPacketSize, 0);
    packet[0] = 8;
    packet[kPacketSize - 1] = kLinkWifiDatagram;
    return packet;
}

std::vector<uint8_t> MakeTextCommand(uint8_t code, const std::string& text) {
    std::vector<uint8_t> packet(kPacketSize, 0);
    packet[0] = code;
    std::memcpy(packet.data() + 1, text.data(), std::min<size_t>(text.size(), kPacketSize - 2));
    packet[kPacketSize - 1] = kLinkWifiDatagram;
    return packet;
}

std::vector<uint8_t> MakeDiscovery(const uint8_t (&phone_id)[8]) {
    std::vector<uint8_t> packet(10, 0);
    packet[0] = 16;
    packet[1] = kLinkWifiDatagram;
    std::memcpy(packet.data() + 2, phone_id, sizeof phone_id);
    return packet;
}

std::vector<uint8_t> MakeAdmissionRequest(const uint8_t (&phone_id)[8], const std::string& name,
                                          const std::string& version, const std::string& os,
                                          const std::optional<std::string>& password) {
    std::vector<uint8_t> packet = {static_cast<uint8_t>(password ? 17 : 18), kLinkWifiDatagram};
    packet.resize(10);
    std::memcpy(packet.data() + 2, phone_id, sizeof phone_id);
    auto append_counted = [&packet](const std::string& bytes) {
        size_t count = std::min<size_t>(bytes.size(), 255);
        packet.push_back(static_cast<uint8_t>(count));
        packet.insert(packet.end(), bytes.begin(), bytes.begin() + static_cast<long>(count));
    };
    std::u16string wide = Utf8ToUtf16(name);
    std::string name_bytes;
    for (char16_t unit : wide) {
        name_bytes += static_cast<char>(unit & 0xFF);
        name_bytes += static_cast<char>(unit >> 8);
    }
    append_counted(name_bytes.substr(0, 254));
    append_counted(version);
    append_counted(os);
    if (password)
        append_counted(*password);
    return packet;
}

const char* AdmissionResultMeaning(uint8_t result) {
    switch (result) {
        case 6:
            return "admitted";
        case 7:
            return "a password is required";
        case 8:
            return "a password is required (allow list in use)";
        case 9:
            return "the user is being asked";
        case 10:
            return "the user is being asked (allow list in use)";
        case 11:
            return "refused";
        case 12:
            return "refused: only phones in the allow list may connect";
        case 13:
            return "wrong password";
        default:
            return "unknown answer";
    }
}

std::optional<DiscoveryAnswer> ParseDiscoveryReply(const std::vector<uint8_t>& reply) {
    if (reply.size() < 3 || reply[0] != 0x05 || reply.size() < 3u + reply[2])
        return std::nullopt;
    DiscoveryAnswer answer;
    answer.policy = reply[1];
    answer.host_name = Utf16ToUtf8(Utf16LeBytesToString(reply.data() + 3, reply[2]));
    return answer;
}

const char* PolicyMeaning(uint8_t policy) {
    switch (policy) {
        case 0:
            return "any phone may connect";
        case 1:
            return "the user confirms each new phone";
        case 2:
            return "a password is needed";
        case 3:
            return "only known phones may connect";
        default:
            return "unknown policy";
    }
}

std::optional<std::vector<uint8_t>> ParseHex(const std::string& text) {
    std::vector<uint8_t> bytes;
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
    char digits[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(digits, sizeof digits, i ? " %02x" : "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

}  // namespace quivan::phone
