// The main-link variant over a loopback TCP stream standing in for the Bluetooth link: the
// stream receive loop feeds the real dispatcher, which starts a main-link feature channel
// that takes the command queue over until it ends or the link drops.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "host/connection/fake_links.h"
#include "host/connection/stream_receive_loop.h"
#include "host/connection/stream_socket_link.h"
#include "host/features/channel/feature_service.h"
#include "host/features/channel/feature_test_support.h"
#include "platform/fake/fake_file_system.h"
#include "testing/eventually.h"

namespace quivan {
namespace {

using namespace std::chrono_literals;

constexpr Ipv4 kLoopback = MakeIpv4(127, 0, 0, 1);

using testing::Eventually;

// The test thread plays the phone on one end of the stream. On the other end the receive loop, the
// dispatcher and the feature channel run on threads of their own and share the command queue, so
// effects that send no reply must be polled for.
class MainLinkFeatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        files.AddFolder(u"/share/docs");
        // Port 0 lets the system pick a free port. Connecting before Accept works on one thread
        // because the pending connection waits in the listen backlog. The listener closes when
        // SetUp returns; the accepted socket lives on in link.
        Socket listener = Socket::Tcp();
        ASSERT_EQ(listener.Bind(kLoopback, 0), 0);
        ASSERT_EQ(listener.Listen(1), 0);
        phone = Socket::Tcp();
        ASSERT_EQ(phone.Connect(kLoopback, listener.LocalPort()), 0);
        phone.SetReceiveTimeout(5s);
        ASSERT_TRUE(link.Attach(listener.Accept(), u"00:1a:7d:da:71:13"));

        replies.SetBluetooth(&link);
        service.SetMainLink(&link);
        admitted.AdmitSender(0);
        // Handlers go in before the dispatcher starts, and the loop that feeds the queue comes
        // last, so the first packet finds everything in place.
        service.InstallHandlers(dispatcher);
        dispatcher.Start();
        // The future becomes ready when Run returns, which is how the tests see that the loop has
        // noticed the end of the link.
        loop_done = std::async(std::launch::async, [this] {
            StreamReceiveLoop(queue, link, dispatcher_event, service.MainLinkFeatureEvent(),
                              service)
                .Run();
        });
    }

    // Disconnecting first makes the receive loop return. It has to be gone before the dispatcher
    // and the service are stopped, because it feeds the one and calls the other. If a test already
    // dropped the link, the wait succeeds at once.
    void TearDown() override {
        link.Disconnect();
        EXPECT_EQ(loop_done.wait_for(5s), std::future_status::ready);
        dispatcher.Stop();
        service.Stop();
    }

    void Send(std::vector<uint8_t> bytes) {
        ASSERT_EQ(phone.Send(bytes.data(), bytes.size()), static_cast<int>(bytes.size()));
    }

    // Returns exactly count bytes, gathered over as many reads as needed, or an empty vector on a
    // close, error or timeout, so a partial reply is not taken for a full one.
    std::vector<uint8_t> Receive(size_t count) {
        std::vector<uint8_t> bytes(count);
        size_t got = 0;
        while (got < count) {
            int n = phone.Receive(bytes.data() + got, count - got);
            if (n <= 0)
                return {};
            got += static_cast<size_t>(n);
        }
        return bytes;
    }

    // A ping as a Bluetooth phone sends it: the link kind in the last byte.
    void Ping() {
        std::vector<uint8_t> ping(1024, 0);
        ping[0] = 8;
        ping[1023] = kLinkBluetooth;
        Send(ping);
        EXPECT_EQ(Receive(1), std::vector<uint8_t>{0x01});
    }

    uint32_t ListCount(std::u16string_view path) {
        Send(ListRequest(path));
        auto header = Receive(4);
        if (header.size() != 4)
            return 0xFFFFFFFF;
        uint32_t count = ReadBE32(header.data());
        // A count of 0 is no failure: Receive(0) gives an empty vector, whose size equals the 0
        // bytes wanted.
        if (Receive(count * kListingRecordSize).size() != count * kListingRecordSize) {
            return 0xFFFFFFFF;
        }
        return count;
    }

    Socket phone;
    StreamSocketLink link;
    RecordingDatagramSender datagrams;
    ReplyLinks replies{datagrams};
    AdmittedSenders admitted;
    PacketQueue queue{8, 1024};
    ManualResetEvent dispatcher_event;
    StatusModel status;
    FakeFileSystem files;
    RecordingInputSink input;
    // The port base is 0 because these tests start channels over the main link only.
    FeatureService service{
        FeatureServiceParts{replies, admitted, queue, dispatcher_event, status, &files, &input, 0}};
    CommandDispatcher dispatcher{queue, dispatcher_event, admitted, replies, status};
    std::future<void> loop_done;
};

TEST_F(MainLinkFeatureTest, ChannelTakesTheQueueOverUntilItsCloseCommand) {
    Ping();
    EXPECT_EQ(service.MainLinkChannelState(), MainLinkConsumers::ChannelState::kNone);
    Send({12, kLinkBluetooth});
    EXPECT_EQ(Receive(1), std::vector<uint8_t>{0x04});
    ASSERT_TRUE(Eventually([&] {
        return service.MainLinkChannelState() == MainLinkConsumers::ChannelState::kActive;
    }));
    EXPECT_EQ(ListCount(u"/share"), 3u);
    // Back-channel codes now mean the feature's commands: 8 types characters.
    Send({8, 0, 0, 0, 2, 'h', 'i'});
    // The characters are typed on the channel's thread, so the sink is read under its lock.
    ASSERT_TRUE(Eventually([&] {
        std::lock_guard lock(input.lock_);
        return input.typed == "hi";
    }));
    // The close command ends the channel's thread, and the quit monitor then releases the channel.
    // The next ping must wait for that: while the channel owns the queue, code 8 would be taken as
    // typing.
    Send({6});
    ASSERT_TRUE(Eventually([&] { return !service.HasMainLinkChannel(); }));
    // The dispatcher serves the link again.
    Ping();
    // Every answer went over the stream, none as a datagram.
    EXPECT_TRUE(datagrams.Sent().empty());
}

TEST_F(MainLinkFeatureTest, LinkDropEndsTheChannelForgetsThePhoneAndClearsTheClient) {
    status.SetField(StatusField::kClientName, u"Pixel");
    Send({12, kLinkBluetooth});
    EXPECT_EQ(Receive(1), std::vector<uint8_t>{0x04});
    // A full listing shows that the channel is serving before the link is cut.
    EXPECT_EQ(ListCount(u"/share/docs"), 2u);
    phone.Close();
    // Once the loop has returned, the channel is gone, sender 0 is forgotten and the client fields
    // are cleared, so the checks below need no polling.
    ASSERT_EQ(loop_done.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(service.HasMainLinkChannel());
    EXPECT_FALSE(admitted.IsAdmittedSender(0));
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(status.Field(StatusField::kClientName), u"");
}

TEST_F(MainLinkFeatureTest, DisconnectCommandClosesTheLinkAndEndsTheLoop) {
    status.SetField(StatusField::kClientOs, u"Android 14");
    Send({11, kLinkBluetooth});
    ASSERT_EQ(loop_done.wait_for(5s), std::future_status::ready);
    uint8_t byte;
    // 0 means that the host closed its end of the stream.
    EXPECT_EQ(phone.Receive(&byte, 1), 0);
    EXPECT_FALSE(admitted.IsAdmittedSender(0));
    // The dispatcher clears the client after it closed the link, so the loop may end first.
    for (int i = 0; i < 500 && !status.Field(StatusField::kClientOs).empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(status.Field(StatusField::kClientOs), u"");
}

TEST_F(MainLinkFeatureTest, LinkDropInTheMiddleOfAFetchEndsTheChannel) {
    FakeFileSystem::Node big;
    // 64 MiB (67,108,864 bytes) is meant to exceed what the socket buffers hold, so the channel is
    // still sending when the phone closes.
    big.size = 64ull << 20;
    files.AddNode(u"/big.bin", big);
    Send({12, kLinkBluetooth});
    EXPECT_EQ(Receive(1), std::vector<uint8_t>{0x04});
    Send(PathRequest(1, u"/big.bin"));
    // Reading the first 8 bytes shows that the fetch has begun; the rest is left unread, so the
    // close falls in the middle of it.
    EXPECT_EQ(Receive(8).size(), 8u);
    phone.Close();
    ASSERT_EQ(loop_done.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(service.HasMainLinkChannel());
}

}  // namespace
}  // namespace quivan
