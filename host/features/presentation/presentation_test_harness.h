// The host's features with the presentation installed, for tests, reached both ways a phone
// reaches them: the feature connection on loopback (Wi-Fi) and a loopback TCP stream standing
// in for the Bluetooth link, received by the stream receive loop and dispatched by the real
// dispatcher.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "base/byte_order.h"
#include "base/socket.h"
#include "host/connection/fake_links.h"
#include "host/connection/stream_receive_loop.h"
#include "host/connection/stream_socket_link.h"
#include "host/features/channel/feature_service.h"
#include "host/features/channel/feature_test_support.h"
#include "host/features/presentation/presentation_feature.h"
#include "platform/fake/fake_file_system.h"
#include "testing/eventually.h"
#include "testing/free_port.h"

namespace quivan {

class PresentationHarness {
public:
    static constexpr Ipv4 kLoopback = MakeIpv4(127, 0, 0, 1);
    static constexpr Ipv4 kPhone = MakeIpv4(127, 0, 0, 2);

    explicit PresentationHarness(PresentationFeatureParts parts) : presentation(std::move(parts)) {
        admitted.AdmitSender(kPhone);
        admitted.AdmitSender(0);
        presentation.Install(service.Workers());
        service.InstallHandlers(dispatcher);
        replies.SetBluetooth(&stream_link);
        service.SetMainLink(&stream_link);
        dispatcher.Start();
    }

    ~PresentationHarness() {
        stream_link.Disconnect();
        if (loop_done_.valid()) {
            EXPECT_EQ(loop_done_.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        }
        dispatcher.Stop();
        service.Stop();
    }

    // The start command over Wi-Fi, then the phone's feature connection.
    Socket OpenWifi(int width) {
        std::vector<uint8_t> start = {23, kLinkWifiStream};
        start.resize(10);
        WriteBE32(start.data() + 2, static_cast<uint32_t>(width));
        WriteBE32(start.data() + 6, static_cast<uint32_t>(width * 3 / 4));
        service.StartFeature(MakePacket(start, kPhone));
        Socket socket = Socket::Tcp();
        EXPECT_EQ(socket.Bind(kPhone, 0), 0);
        EXPECT_EQ(socket.Connect(kLoopback, service.FeaturePort()), 0);
        socket.SetReceiveTimeout(std::chrono::seconds(20));
        return socket;
    }

    // A Bluetooth-like phone on the main link: the connection, the loop that receives it.
    void ConnectMainLink() {
        Socket listener = Socket::Tcp();
        ASSERT_EQ(listener.Bind(kLoopback, 0), 0);
        ASSERT_EQ(listener.Listen(1), 0);
        main_phone = Socket::Tcp();
        ASSERT_EQ(main_phone.Connect(kLoopback, listener.LocalPort()), 0);
        main_phone.SetReceiveTimeout(std::chrono::seconds(20));
        ASSERT_TRUE(stream_link.Attach(listener.Accept(), u"00:1a:7d:da:71:13"));
        loop_done_ = std::async(std::launch::async, [this] {
            StreamReceiveLoop(queue, stream_link, dispatcher_event, service.MainLinkFeatureEvent(),
                              service)
                .Run();
        });
    }

    // Command 23 over the main link; true once the host answered 0x04.
    bool OpenMainLink(int width) {
        std::vector<uint8_t> start = {23, kLinkBluetooth};
        start.resize(10);
        WriteBE32(start.data() + 2, static_cast<uint32_t>(width));
        return Send(main_phone, start) && Receive(main_phone, 1) == std::vector<uint8_t>{0x04};
    }

    // A ping on the main link, answered by the dispatcher only.
    bool PingMainLink() {
        std::vector<uint8_t> ping(1024, 0);
        ping[0] = 8;
        ping[1023] = kLinkBluetooth;
        return Send(main_phone, ping) && Receive(main_phone, 1) == std::vector<uint8_t>{0x01};
    }

    static bool Send(Socket& socket, const std::vector<uint8_t>& bytes) {
        return socket.Send(bytes.data(), bytes.size()) == static_cast<int>(bytes.size());
    }
    // A command without an answer, then a pause: the host takes each receive as one command,
    // so a command sent while it still works on this one would join it in one receive.
    static bool SendUnanswered(Socket& socket, const std::vector<uint8_t>& bytes) {
        const bool sent = Send(socket, bytes);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return sent;
    }
    // Exactly count bytes, or what came before the stream ended or timed out.
    static std::vector<uint8_t> Receive(Socket& socket, size_t count) {
        std::vector<uint8_t> bytes(count);
        size_t got = 0;
        while (got < count) {
            const int n = socket.Receive(bytes.data() + got, count - got);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);
        return bytes;
    }
    // A picture reply: the announced size and the bytes that followed.
    static std::vector<uint8_t> ReceivePicture(Socket& socket) {
        const std::vector<uint8_t> size = Receive(socket, 4);
        if (size.size() != 4)
            return {};
        return Receive(socket, ReadBE32(size.data()));
    }

    RecordingDatagramSender datagrams;
    ReplyLinks replies{datagrams};
    AdmittedSenders admitted;
    PacketQueue queue{8, 1024};
    ManualResetEvent dispatcher_event;
    StatusModel status;
    RecordingInputSink input;
    StreamSocketLink stream_link;
    Socket main_phone;
    // Declared before the service, whose channels use it.
    PresentationFeature presentation;
    FeatureService service{FeatureServiceParts{replies, admitted, queue, dispatcher_event, status,
                                               nullptr, &input, testing::FindFreePortBase()},
                           std::make_unique<FakeFileSystem>()};
    CommandDispatcher dispatcher{queue, dispatcher_event, admitted, replies, status};

private:
    std::future<void> loop_done_;
};

}  // namespace quivan
