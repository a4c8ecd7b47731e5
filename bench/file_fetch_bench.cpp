// Fetch throughput of a 256 MiB file through the real host's feature connection, against a
// plain TCP sender of the same file (10240-byte reads and sends) in the same run. Prints
// both rates and their ratio.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "base/socket.h"
#include "base/utf16.h"
#include "testing/host_process.h"
#include "tools/phone/feature_client.h"
#include "tools/phone/phone_client.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// 268435456 bytes. Both fetches compare what they received with this number, so main has to write
// a file of exactly this length.
constexpr uint64_t kFileSize = 256ull << 20;
constexpr int kRounds = 3;
constexpr quivan::Ipv4 kLoopback = quivan::MakeIpv4(127, 0, 0, 1);

double MebibytesPerSecond(uint64_t bytes, Clock::duration took) {
    return static_cast<double>(bytes) / 1048576.0 / std::chrono::duration<double>(took).count();
}

// Through the host: one fetch on a fresh feature connection.
double FetchThroughHost(quivan::phone::PhoneClient& phone, const std::u16string& path) {
    quivan::phone::FeatureClient client(phone, 30s);
    std::string error;
    if (!client.Open(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 0;
    }
    // The clock starts after Open, so setting up the connection is not part of the figure.
    auto start = Clock::now();
    // The sink drops the bytes, so the receiving side writes nothing to disk while the clock runs.
    auto result = client.Fetch(path, [](const uint8_t*, size_t) { return true; });
    auto took = Clock::now() - start;
    // A short fetch counts as 0, which cannot win the std::max in main; if no round succeeds, the
    // exit status is 1.
    if (!result || result->received != kFileSize) {
        std::fprintf(stderr, "the fetch came short\n");
        return 0;
    }
    return MebibytesPerSecond(result->received, took);
}

// The same file from a bare sender: read 10240 bytes, send them, until the end.
double FetchFromPlainSender(const std::filesystem::path& file) {
    quivan::Socket listener = quivan::Socket::Tcp();
    // Port 0 lets the system choose a free port, read back with LocalPort. Listening before the
    // thread starts lets the receiver connect even when Accept has not run yet.
    listener.Bind(kLoopback, 0);
    listener.Listen(1);
    std::thread sender([&] {
        quivan::Socket connection = listener.Accept();
        std::ifstream in(file, std::ios::binary);
        std::vector<char> piece(10240);
        // The last read hits the end of the file and fails, yet gcount still holds the tail:
        // 268435456 bytes are 26214 full pieces and 4096 bytes more. Without the second test that
        // tail would not be sent.
        while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) ||
               in.gcount() > 0) {
            if (connection.Send(piece.data(), static_cast<size_t>(in.gcount())) < 0)
                break;
        }
    });
    quivan::Socket receiver = quivan::Socket::Tcp();
    receiver.Connect(kLoopback, listener.LocalPort());
    std::vector<uint8_t> buffer(65536);
    uint64_t received = 0;
    auto start = Clock::now();
    while (received < kFileSize) {
        int n = receiver.Receive(buffer.data(), buffer.size());
        if (n <= 0)
            break;
        received += static_cast<uint64_t>(n);
    }
    auto took = Clock::now() - start;
    // The thread uses listener and file by reference, so it has to end before this function
    // returns.
    sender.join();
    return received == kFileSize ? MebibytesPerSecond(received, took) : 0;
}

}  // namespace

int main() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quivan-fetch-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    if (!mkdtemp(pattern.data()))
        return 1;
    const std::filesystem::path folder = pattern;
    const std::filesystem::path file = folder / "fetch.bin";
    {
        // The inner scope closes the stream, which flushes the file before either sender reads it.
        std::ofstream out(file, std::ios::binary);
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 31 + 7);
        // The 1 MiB block divides the file size evenly, so 256 writes end exactly at kFileSize.
        for (uint64_t written = 0; written < kFileSize; written += block.size()) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }

    quivan::testing::HostProcess host;
    if (!host.Start()) {
        std::fprintf(stderr, "the host did not start:\n%s", host.Log().c_str());
        return 1;
    }
    quivan::phone::PhoneClient phone({quivan::MakeIpv4(127, 0, 0, 2), kLoopback, host.PortBase()});
    std::string error;
    if (!phone.Open(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const uint8_t id[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    auto admitted = phone.Ask(
        quivan::phone::MakeAdmissionRequest(id, "bench", "1.0", "Android", std::nullopt), 3s);
    // Only a one-byte answer of 6 lets the run go on; no answer at all ends it too.
    if (!admitted || admitted->bytes != std::vector<uint8_t>{6}) {
        std::fprintf(stderr, "the phone was not admitted\n");
        return 1;
    }
    const std::u16string path = quivan::Utf8ToUtf16(file.string());

    double host_best = 0;
    double plain_best = 0;
    for (int round = 0; round < kRounds; ++round) {
        host_best = std::max(host_best, FetchThroughHost(phone, path));
        // Let the host tear the channel down before the next request.
        std::this_thread::sleep_for(100ms);
        // The two senders take turns, so a change in the machine's load is likely to touch both,
        // and each keeps its best round.
        plain_best = std::max(plain_best, FetchFromPlainSender(file));
    }
    // The host stops before the folder goes, so the file is not deleted under a running host.
    host.Stop();
    std::filesystem::remove_all(folder);

    std::printf("fetch of 256 MiB through QuivanHost: %8.1f MiB/s (best of %d)\n", host_best,
                kRounds);
    std::printf("plain TCP sender of the same file:  %8.1f MiB/s (best of %d)\n", plain_best,
                kRounds);
    std::printf("ratio host / plain: %.2f\n", plain_best > 0 ? host_best / plain_best : 0.0);
    return host_best > 0 && plain_best > 0 ? 0 : 1;
}
