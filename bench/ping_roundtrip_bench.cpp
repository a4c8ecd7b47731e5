// Ping round trips per second through the real host, against a bare UDP echo loop on the
// same machine in the same run. Prints both rates and their ratio.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "base/socket.h"
#include "testing/host_process.h"
#include "tools/phone/phone_client.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kRoundTrips = 20000;
constexpr quivan::Ipv4 kLoopback = quivan::MakeIpv4(127, 0, 0, 1);

// Round trips per second of one phone asking and waiting, kRoundTrips times.
double MeasurePings(quivan::phone::PhoneClient& phone, const std::vector<uint8_t>& packet,
                    int* lost) {
    *lost = 0;
    auto start = Clock::now();
    for (int i = 0; i < kRoundTrips; ++i) {
        if (!phone.Ask(packet, 500ms))
            ++*lost;
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return kRoundTrips / seconds;
}

}  // namespace

int main() {
    quivan::testing::HostProcess host;
    if (!host.Start()) {
        std::fprintf(stderr, "the host did not start:\n%s", host.Log().c_str());
        return 1;
    }
    const uint16_t port = host.PortBase();

    // The host: a phone at 127.0.0.2 pings it.
    quivan::phone::PhoneClient phone({quivan::MakeIpv4(127, 0, 0, 2), kLoopback, port});
    std::string error;
    if (!phone.Open(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    int host_lost = 0;
    double host_rate = MeasurePings(phone, quivan::phone::MakePing(), &host_lost);
    host.Stop();

    // The bare loop: a thread answers every datagram on 127.0.0.4 with one byte.
    quivan::Socket echo = quivan::Socket::Udp();
    echo.Bind(quivan::MakeIpv4(127, 0, 0, 4), port);
    std::atomic<bool> stop{false};
    std::thread echo_thread([&] {
        uint8_t buffer[1024];
        quivan::Ipv4 from = 0;
        uint16_t from_port = 0;
        while (!stop.load()) {
            if (echo.ReceiveFrom(buffer, sizeof buffer, &from, &from_port) <= 0)
                continue;
            const uint8_t answer = 1;
            echo.SendTo(&answer, 1, from, port);
        }
    });
    quivan::phone::PhoneClient echo_phone(
        {quivan::MakeIpv4(127, 0, 0, 5), quivan::MakeIpv4(127, 0, 0, 4), port});
    if (!echo_phone.Open(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    int echo_lost = 0;
    double echo_rate = MeasurePings(echo_phone, quivan::phone::MakePing(), &echo_lost);
    stop = true;
    echo.Shutdown();
    echo_thread.join();

    std::printf("ping round trips through QuivanHost: %10.0f /s (%d lost of %d)\n", host_rate,
                host_lost, kRoundTrips);
    std::printf("bare UDP echo loop:                  %10.0f /s (%d lost of %d)\n", echo_rate,
                echo_lost, kRoundTrips);
    std::printf("host / echo ratio:                   %10.2f\n", host_rate / echo_rate);
    return 0;
}
