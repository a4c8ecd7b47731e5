// Latency of a keyboard report through the real host: from the datagram leaving the phone to
// the key event arriving in a focused X window on a private Xvfb display (both ends are in
// this process, on one steady clock). Prints the median, the 99th percentile and the worst.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "testing/host_process.h"
#include "testing/x11_test_session.h"
#include "testing/x11_test_window.h"
#include "tools/phone/input_command.h"
#include "tools/phone/phone_client.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Warm-up strokes are sent and awaited like the others but give no samples; a loss among them
// still counts.
constexpr int kWarmUp = 50;
constexpr int kKeyStrokes = 2000;  // each gives two samples: the press and the release

// Sorts its own copy, so the caller's samples keep their order. The index is rounded down: with
// 4000 samples, 0.99 gives 3959 and 1.0 gives 3999, the largest. The list must not be empty, or
// size() - 1 wraps around; main returns before that.
double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const size_t index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

}  // namespace

int main() {
    quivan::X11TestSession session;
    if (!session.Start(1024, 768)) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    quivan::X11TestWindow window(session.display_name());
    // X delivers key events to the window with the focus, so the focus has to be in place before
    // any report is sent.
    if (!window.ok() || !window.Focus()) {
        std::fprintf(stderr, "the test window did not get the focus\n");
        return 1;
    }
    quivan::testing::HostProcess host;
    // Must come before Start, since a process gets its environment when it is launched. It points
    // the host at the private display.
    host.SetEnvironment("DISPLAY", session.display_name());
    if (!host.Start()) {
        std::fprintf(stderr, "the host did not start:\n%s", host.Log().c_str());
        return 1;
    }
    quivan::phone::PhoneClient phone(
        {quivan::MakeIpv4(127, 0, 0, 2), quivan::MakeIpv4(127, 0, 0, 1), host.PortBase()});
    std::string error;
    if (!phone.Open(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const uint8_t id[8] = {'b', 'e', 'n', 'c', 'h', 0, 0, 1};
    auto admitted = phone.Ask(
        quivan::phone::MakeAdmissionRequest(id, "bench", "1.0", "bench", std::nullopt), 2s);
    if (!admitted || admitted->bytes != std::vector<uint8_t>{6}) {
        std::fprintf(stderr, "the phone was not admitted\n");
        return 1;
    }

    const auto press = quivan::phone::MakeKeyboardReport(0, 0x04);  // a
    // A report with no key in it lifts the key that the previous one pressed.
    const auto release = quivan::phone::MakeKeyboardReport(0, 0);
    std::vector<double> samples;
    samples.reserve(2 * kKeyStrokes);
    int lost = 0;
    for (int stroke = 0; stroke < kWarmUp + kKeyStrokes; ++stroke) {
        for (const auto* packet : {&press, &release}) {
            const bool want_press = packet == &press;
            // Taken before Send, so the cost of sending is part of the sample.
            const auto sent = Clock::now();
            phone.Send(*packet);
            std::optional<quivan::X11KeyEvent> key;
            // An event that arrives after its wait ran out would be taken for the next one. Events
            // of the other kind are therefore skipped; the loop ends on a match or when a wait of
            // 1 s brings nothing.
            do {
                key = window.NextKey(1s);
            } while (key && key->press != want_press);
            if (!key) {
                ++lost;
                continue;
            }
            if (stroke >= kWarmUp) {
                samples.push_back(
                    std::chrono::duration<double, std::micro>(key->received - sent).count());
            }
        }
    }
    host.Stop();
    if (samples.empty()) {
        std::fprintf(stderr, "no key event arrived\n");
        return 1;
    }
    std::printf("keyboard report -> X key event through QuivanHost, %zu samples (%d lost):\n",
                samples.size(), lost);
    std::printf("  median %8.1f us\n", Percentile(samples, 0.5));
    std::printf("  p99    %8.1f us\n", Percentile(samples, 0.99));
    std::printf("  worst  %8.1f us\n", Percentile(samples, 1.0));
    // One lost event is enough for a failing status.
    return lost == 0 ? 0 : 1;
}
