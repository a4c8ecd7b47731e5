#include "tools/phone/feature_client.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "base/byte_order.h"

namespace quivan::phone {

namespace {

constexpr uint8_t kLinkWifiStream = 3;
constexpr uint8_t kFeatureStarted = 0x04;
constexpr size_t kRecordSize = 548;
constexpr size_t kPacketSize = 1024;
constexpr size_t kPasteChunk = 1017;
// How long the phone leaves between two chunks of a paste, so that the host's receive takes
// each as a packet of its own (the stream has no framing).
constexpr std::chrono::milliseconds kPastePace(50);

void AppendUnits(std::vector<uint8_t>& bytes, std::u16string_view text) {
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
}

std::vector<uint8_t> PathPacket(uint8_t command, std::u16string_view path) {
    std::vector<uint8_t> packet = {command, 0, 0};
    AppendUnits(packet, path);
    if (packet.size() > kPacketSize)
        packet.resize(kPacketSize);
    return packet;
}

ListingEntry ParseRecord(const uint8_t* record) {
    ListingEntry entry;
    entry.kind = ReadBE32(record);
    entry.type_or_attributes = ReadBE32(record + 4);
    entry.creation_time = ReadBE32(record + 8);
    entry.access_time = ReadBE32(record + 12);
    entry.write_time = ReadBE32(record + 16);
    entry.high_or_free = ReadBE32(record + 20);
    entry.low_or_total = ReadBE32(record + 24);
    for (size_t at = 28; at + 1 < kRecordSize; at += 2) {
        char16_t unit = static_cast<char16_t>(ReadLE16(record + at));
        if (unit == 0)
            break;
        entry.name += unit;
    }
    return entry;
}

}  // namespace

FeatureClient::FeatureClient(PhoneClient& phone, std::chrono::milliseconds timeout)
    : phone_(phone), timeout_(timeout) {}

bool FeatureClient::Open(std::string* error, uint8_t command) {
    return Open(error, MakeFeatureRequest(command));
}

bool FeatureClient::Open(std::string* error, const std::vector<uint8_t>& request) {
    auto fail = [error](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    phone_.Drain();
    if (!phone_.Send(request))
        return fail("cannot send the request");
    auto deadline = std::chrono::steady_clock::now() + timeout_;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return fail("no answer 04 from the host (is this phone admitted?)");
        }
        auto answer = phone_.Receive(left);
        if (!answer)
            continue;
        if (answer->bytes == std::vector<uint8_t>{kFeatureStarted})
            break;
    }
    const PhoneOptions& options = phone_.Options();
    const uint16_t port = static_cast<uint16_t>(options.port + 1);
    stream_ = Socket::Tcp();
    if (int code = stream_.Bind(options.bind_address, 0); code != 0) {
        return fail("cannot bind the feature connection (" + std::string(std::strerror(code)) +
                    ")");
    }
    if (int code = stream_.Connect(options.host_address, port, timeout_); code != 0) {
        stream_.Close();
        return fail("cannot connect to " + FormatIpv4(options.host_address) + ":" +
                    std::to_string(port) + " (" + std::strerror(code) + ")");
    }
    // Each packet leaves at once, in one piece.
    int on = 1;
    setsockopt(stream_.Handle(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    stream_.SetReceiveTimeout(timeout_);
    stream_.SetSendTimeout(timeout_);
    return true;
}

void FeatureClient::Close() {
    stream_.Close();
}

bool FeatureClient::SendPacket(const std::vector<uint8_t>& packet) {
    if (packet.empty() || packet.size() > kPacketSize)
        return false;
    return stream_.Send(packet.data(), packet.size()) == static_cast<int>(packet.size());
}

bool FeatureClient::SendStream(const uint8_t* bytes, size_t count) {
    return count == 0 || stream_.Send(bytes, count) == static_cast<int>(count);
}

bool FeatureClient::ReceiveExactly(uint8_t* buffer, size_t count) {
    size_t got = 0;
    while (got < count) {
        int n = stream_.Receive(buffer + got, count - got);
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool FeatureClient::WaitReadable(std::chrono::milliseconds timeout) {
    pollfd entry{stream_.Handle(), POLLIN, 0};
    return poll(&entry, 1, static_cast<int>(timeout.count())) > 0;
}

std::optional<std::vector<ListingEntry>> FeatureClient::List(std::u16string_view path) {
    if (!SendPacket(MakeListRequest(path)))
        return std::nullopt;
    uint8_t count_bytes[4];
    if (!ReceiveExactly(count_bytes, 4))
        return std::nullopt;
    const uint32_t count = ReadBE32(count_bytes);
    std::vector<ListingEntry> entries;
    uint8_t record[kRecordSize];
    for (uint32_t i = 0; i < count; ++i) {
        if (!ReceiveExactly(record, kRecordSize))
            return std::nullopt;
        entries.push_back(ParseRecord(record));
    }
    return entries;
}

std::optional<FetchResult> FeatureClient::Fetch(
    std::u16string_view path, const std::function<bool(const uint8_t*, size_t)>& write) {
    if (!SendPacket(MakeFetchRequest(path)))
        return std::nullopt;
    uint8_t size[8];
    if (!ReceiveExactly(size, 8))
        return std::nullopt;
    FetchResult result;
    // The low word first, then the high word.
    result.announced = uint64_t{ReadBE32(size + 4)} << 32 | ReadBE32(size);
    std::vector<uint8_t> buffer(65536);
    while (result.received < result.announced) {
        size_t want = static_cast<size_t>(
            std::min<uint64_t>(buffer.size(), result.announced - result.received));
        int n = stream_.Receive(buffer.data(), want);
        if (n <= 0)
            break;
        result.received += static_cast<uint64_t>(n);
        if (!write(buffer.data(), static_cast<size_t>(n)))
            break;
    }
    return result;
}

std::optional<bool> FeatureClient::AskStatus(const std::vector<uint8_t>& request) {
    if (!SendPacket(request))
        return std::nullopt;
    uint8_t status = 0;
    if (!ReceiveExactly(&status, 1))
        return std::nullopt;
    return status == 3;
}

std::optional<bool> FeatureClient::Delete(std::u16string_view path) {
    return AskStatus(MakeDeleteRequest(path));
}

std::optional<bool> FeatureClient::Rename(std::u16string_view from, std::u16string_view to) {
    return AskStatus(MakeRenameRequest(from, to));
}

bool FeatureClient::PasteText(std::u16string_view text) {
    auto chunks = MakePasteChunks(text);
    for (size_t i = 0; i < chunks.size(); ++i) {
        if (i > 0)
            std::this_thread::sleep_for(kPastePace);
        if (!SendPacket(chunks[i]))
            return false;
    }
    return true;
}

std::vector<uint8_t> MakeFeatureRequest(uint8_t command) {
    std::vector<uint8_t> packet(16, 0);
    packet[0] = command;
    packet[1] = kLinkWifiStream;
    return packet;
}

std::vector<uint8_t> MakeListRequest(std::u16string_view path) {
    // Bytes 1-4 are not read; 5-6 hold one non-zero unit before the path.
    std::vector<uint8_t> packet = {0, 0, 0, 0, 0, '*', 0};
    AppendUnits(packet, path);
    if (packet.size() > kPacketSize)
        packet.resize(kPacketSize);
    return packet;
}

std::vector<uint8_t> MakeFetchRequest(std::u16string_view path) {
    return PathPacket(1, path);
}

std::vector<uint8_t> MakeDeleteRequest(std::u16string_view path) {
    return PathPacket(2, path);
}

std::vector<uint8_t> MakeRenameRequest(std::u16string_view from, std::u16string_view to) {
    std::vector<uint8_t> packet = {5, 0, 0};
    AppendUnits(packet, from);
    packet.push_back('*');  // one non-zero unit between the two paths
    packet.push_back(0);
    AppendUnits(packet, to);
    if (packet.size() > kPacketSize)
        packet.resize(kPacketSize);
    return packet;
}

std::vector<std::vector<uint8_t>> MakePasteChunks(std::u16string_view text) {
    std::vector<uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    const uint32_t total = static_cast<uint32_t>(bytes.size() + 2);
    std::vector<std::vector<uint8_t>> chunks;
    size_t at = 0;
    do {
        size_t count = std::min(kPasteChunk, bytes.size() - at);
        std::vector<uint8_t> chunk(7, 0);
        chunk[0] = 7;
        WriteBE32(chunk.data() + 1, total);
        chunk.insert(chunk.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
        chunks.push_back(std::move(chunk));
        at += count;
    } while (at < bytes.size());
    return chunks;
}

}  // namespace quivan::phone
