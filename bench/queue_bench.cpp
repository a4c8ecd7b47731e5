// Command queue throughput: records committed by a producer thread and taken by a consumer.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "base/manual_reset_event.h"
#include "host/connection/frame_queue.h"
#include "host/connection/network.h"
#include "host/connection/packet_queue.h"

namespace {

// A link that delivers a 64-byte packet at once on every receive.
class InstantLink : public quivan::CNetwork {
public:
    // Nothing is sent anywhere: SendBytes reports the full length as sent, and the other calls
    // return fixed values.
    int Send(const uint8_t*, int, int*) override { return 0; }
    int SendBytes(const uint8_t*, int length) override { return length; }
    int SendOverlapped(const uint8_t*, int) override { return 0; }
    int WaitSendDone(int*) override { return 0; }
    // Writes 64 bytes whatever size the caller passes, so the buffer must hold at least that many.
    // No waiting happens here, which leaves the queue's own work as the cost measured.
    int Receive(uint8_t* buffer, int, int* received, quivan::Ipv4* sender) override {
        std::memset(buffer, 3, 64);
        *received = 64;
        *sender = 0x7F000002;
        return 0;
    }
    void GetPeerText(char16_t*, int) override {}
    void Shutdown() override {}
    int GetLocalText(char16_t*, int) override { return 1; }
    int Accept() override { return 0; }
    int GetLinkKind() override { return 1; }
};

void CommitAndTakeOneThread(benchmark::State& state) {
    quivan::PacketQueue queue(8, 1024);
    InstantLink link;
    uint8_t buffer[1024];
    for (auto _ : state) {
        // Each record is taken by the thread that has just committed it, so this is the cost
        // without contention.
        queue.ReceiveInto(link);
        benchmark::DoNotOptimize(queue.TakeNext(buffer));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CommitAndTakeOneThread);

// Producer and consumer on two threads, as the receive pump and the dispatcher run.
void CommitAndTakeTwoThreads(benchmark::State& state) {
    quivan::PacketQueue queue(8, 1024);
    InstantLink link;
    quivan::ManualResetEvent event;
    std::atomic<bool> done{false};
    std::atomic<uint64_t> taken{0};
    std::thread consumer([&] {
        uint8_t buffer[1024];
        // The consumer polls and never waits on the event. Relaxed order is enough, since the flag
        // only ends the loop and the count is read after the join.
        while (!done.load(std::memory_order_relaxed)) {
            if (queue.TakeNext(buffer))
                taken.fetch_add(1, std::memory_order_relaxed);
        }
    });
    for (auto _ : state) {
        queue.ReceiveInto(link);
        // Nobody waits on this event, but the cost of setting it counts towards each iteration.
        event.Set();
    }
    // Records still queued at this point may stay there, so taken can end below the number of
    // iterations.
    done = true;
    consumer.join();
    state.SetItemsProcessed(state.iterations());
    // 900000 records taken in 1000000 iterations give 0.9. The item rate above counts iterations,
    // not records taken.
    state.counters["taken_share"] =
        static_cast<double>(taken.load()) / static_cast<double>(state.iterations());
}
// Rates use wall-clock time, as the CPU time of the producer alone would leave out any time it
// spends blocked.
BENCHMARK(CommitAndTakeTwoThreads)->UseRealTime();

void PushAndTakeFrame(benchmark::State& state) {
    quivan::FrameQueue queue(3, 1024000);
    // The argument is the frame size in bytes; the largest, 1000000, stays below the 1024000 given
    // to the queue.
    std::vector<uint8_t> frame(static_cast<size_t>(state.range(0)), 5);
    for (auto _ : state) {
        queue.PushFrame(frame.data(), static_cast<uint32_t>(frame.size()));
        queue.TakeFrame([](const uint8_t* data, uint32_t) { benchmark::DoNotOptimize(data); });
    }
    // A frame's bytes count once, although each iteration both pushes and takes it.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PushAndTakeFrame)->Arg(4096)->Arg(65536)->Arg(1000000);

}  // namespace

BENCHMARK_MAIN();
