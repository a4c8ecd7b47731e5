/*
 * Opens a feature's TCP stream after a request and an answer on the datagram link, then exchanges
 * requests and answers over that stream. Open must succeed first. The other calls share the one
 * stream, so an answer has to be read to its end before the next request, or its remaining bytes
 * would be taken for the next answer. An empty optional means that an exchange broke down, not
 * that the host refused. The Make functions wrap the protocol's serializers.
 */
#include "tools/phone/feature_client.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "protocol/back_channel.h"
#include "protocol/feature_start.h"
#include "protocol/fetch_size.h"
#include "protocol/file_requests.h"
#include "protocol/link_kind.h"
#include "protocol/reply_bytes.h"

namespace quivan::phone {

namespace {

// How long the phone leaves between two chunks of a paste, so that the host's receive takes
// each as a packet of its own (the stream has no framing).
constexpr std::chrono::milliseconds kPastePace(50);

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
    // Done before the send: draining after it could throw away the very answer waited for.
    phone_.Drain();
    if (!phone_.Send(request))
        return fail("cannot send the request");
    // One deadline covers the whole wait. Other datagrams are skipped without starting the time
    // again, so a busy link cannot stretch it.
    auto deadline = std::chrono::steady_clock::now() + timeout_;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The cast cuts to whole milliseconds: with 0.4 ms left the count is 0 and the wait is
        // over.
        if (left.count() <= 0) {
            return fail("no answer 04 from the host (is this phone admitted?)");
        }
        auto answer = phone_.Receive(left);
        if (!answer)
            continue;
        // The whole datagram must be this one byte; a longer one that begins with it is passed
        // over.
        if (answer->bytes == std::vector<uint8_t>{kReplyFeatureStarted})
            break;
    }
    const PhoneOptions& options = phone_.Options();
    const uint16_t port = static_cast<uint16_t>(options.port + 1);
    stream_ = Socket::Tcp();
    // Port 0 leaves the local port to the system; only the address is fixed.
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
    // These limits hold for each receive or send, not for a whole transfer, so a long download may
    // take far longer than timeout_.
    stream_.SetReceiveTimeout(timeout_);
    stream_.SetSendTimeout(timeout_);
    return true;
}

void FeatureClient::Close() {
    stream_.Close();
}

bool FeatureClient::SendPacket(const std::vector<uint8_t>& packet) {
    if (packet.empty() || packet.size() > static_cast<size_t>(CommandPacket::kSize))
        return false;
    return stream_.Send(packet.data(), packet.size()) == static_cast<int>(packet.size());
}

bool FeatureClient::SendStream(const uint8_t* bytes, size_t count) {
    return count == 0 || stream_.Send(bytes, count) == static_cast<int>(count);
}

// TCP may deliver the bytes in pieces of any size, so they are gathered until count is reached.
// After false some of them may already be consumed, and the stream no longer stands at the start
// of an answer.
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
    // poll also reports a hang-up or an error, so true does not promise data; the next receive
    // tells. Time running out (0) and a failed poll (-1) both give false.
    return poll(&entry, 1, static_cast<int>(timeout.count())) > 0;
}

std::optional<std::vector<ListingEntry>> FeatureClient::List(std::u16string_view path) {
    if (!SendPacket(MakeListRequest(path)))
        return std::nullopt;
    uint8_t count_bytes[kListCountSize];
    if (!ReceiveExactly(count_bytes, sizeof count_bytes))
        return std::nullopt;
    // The records follow the count with no end mark. A count of 0 gives an empty list, which is
    // not the same as nullopt.
    const uint32_t count = ParseListCount(count_bytes);
    std::vector<ListingEntry> entries;
    ListingRecord record;
    for (uint32_t i = 0; i < count; ++i) {
        if (!ReceiveExactly(record.data(), record.size()))
            return std::nullopt;
        entries.push_back(ParseListingRecord(record.data()));
    }
    return entries;
}

std::optional<FetchResult> FeatureClient::Fetch(
    std::u16string_view path, const std::function<bool(const uint8_t*, size_t)>& write,
    const std::function<void(uint64_t)>& announced) {
    if (!SendPacket(MakeFetchRequest(path)))
        return std::nullopt;
    uint8_t size[kFetchSizeBytes];
    if (!ReceiveExactly(size, sizeof size))
        return std::nullopt;
    FetchResult result;
    result.announced = ParseFetchSize(size);
    if (announced)
        announced(result.announced);
    std::vector<uint8_t> buffer(65536);
    while (result.received < result.announced) {
        // Asks for no more than the rest of this file: of 70000 bytes the first call wants 65536
        // and, if that came in full, the next 4464.
        size_t want = static_cast<size_t>(
            std::min<uint64_t>(buffer.size(), result.announced - result.received));
        int n = stream_.Receive(buffer.data(), want);
        result.ended = n == 0;
        if (n <= 0)
            break;
        // Counted before write has its say, so received can equal announced although the last
        // piece was refused. A caller must check its own output as well.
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
    // A status byte other than kFileOperationDone counts as failed; only a missing byte gives
    // nullopt.
    return status == kFileOperationDone;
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
        // The pause stands between chunks only: three chunks take two pauses, 100 ms. No answer is
        // read, so true means sent, not pasted.
        if (i > 0)
            std::this_thread::sleep_for(kPastePace);
        if (!SendPacket(chunks[i]))
            return false;
    }
    return true;
}

std::vector<uint8_t> MakeFeatureRequest(uint8_t command) {
    FeatureStart start;
    start.command = command;
    start.link_kind = kLinkWifiStream;
    return SerializeFeatureStart(start);
}

std::vector<uint8_t> MakeListRequest(std::u16string_view path) {
    return SerializeListRequest(path);
}

std::vector<uint8_t> MakeFetchRequest(std::u16string_view path) {
    return SerializeFetchRequest(path);
}

std::vector<uint8_t> MakeDeleteRequest(std::u16string_view path) {
    return SerializeDeleteRequest(path);
}

std::vector<uint8_t> MakeRenameRequest(std::u16string_view from, std::u16string_view to) {
    return SerializeRenameRequest(from, to);
}

std::vector<std::vector<uint8_t>> MakePasteChunks(std::u16string_view text) {
    return SerializePasteChunks(text);
}

}  // namespace quivan::phone
