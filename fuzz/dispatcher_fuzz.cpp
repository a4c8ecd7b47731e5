// Arbitrary packets from arbitrary senders through the command dispatcher.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "host/connection/fake_links.h"
#include "host/dispatch/command_dispatcher.h"

namespace {

// The member order matters: replies is built on datagrams, and dispatcher on the queue, event,
// senders, replies and status declared above it.
struct Harness {
    quivan::PacketQueue queue{8, 1024};
    quivan::ManualResetEvent event;
    quivan::AdmittedSenders admitted;
    quivan::RecordingDatagramSender datagrams;
    quivan::RecordingStreamLink bluetooth;
    quivan::ReplyLinks replies{datagrams};
    quivan::StatusModel status;
    quivan::CommandDispatcher dispatcher{queue, event, admitted, replies, status};

    Harness() {
        replies.SetBluetooth(&bluetooth);
        admitted.AdmitSender(quivan::MakeIpv4(127, 0, 0, 2));
        admitted.AdmitSender(0);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One harness serves all inputs, so state left by earlier packets carries over and a result
    // may depend on the inputs before it.
    static Harness harness;
    // One byte picks the sender and at least one more must remain for the packet.
    if (size < 2)
        return 0;
    // The first byte picks the sender: the Bluetooth link, an admitted or a strange address.
    static constexpr quivan::Ipv4 kSenders[] = {0, quivan::MakeIpv4(127, 0, 0, 2),
                                                quivan::MakeIpv4(127, 0, 0, 9)};
    quivan::CommandPacket packet;
    packet.sender = kSenders[data[0] % 3];
    // Longer inputs are cut to the packet's capacity, which keeps the copy inside bytes.
    size_t length = std::min<size_t>(size - 1, quivan::CommandPacket::kSize);
    std::memcpy(packet.bytes.data(), data + 1, length);
    packet.length = static_cast<int>(length);
    // Hands the packet over directly, without putting it in the queue first.
    harness.dispatcher.Dispatch(packet);
    return 0;
}
