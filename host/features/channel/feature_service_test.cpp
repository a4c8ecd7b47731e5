/*
 * Runs a FeatureService against real loopback TCP sockets, with fakes for files, input and reply
 * datagrams. The tests call the service's command actions directly, so no dispatcher takes part;
 * the phone is a plain client socket that lists folders and closes to end its channel. A channel
 * ends on the service's own threads, so the tests poll for that with Eventually, except after
 * Stop, which joins those threads before it returns.
 */
#include "host/features/channel/feature_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/socket.h"
#include "host/connection/fake_links.h"
#include "host/features/channel/feature_test_support.h"
#include "platform/fake/fake_file_system.h"
#include "testing/eventually.h"
#include "testing/free_port.h"

namespace quivan {
namespace {

using namespace std::chrono_literals;

constexpr Ipv4 kLoopback = MakeIpv4(127, 0, 0, 1);
// A second loopback address, so that traffic of the phone can be told from the host's own.
constexpr Ipv4 kPhone = MakeIpv4(127, 0, 0, 2);

using testing::Eventually;

class FeatureServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        admitted.AdmitSender(kPhone);
        files.AddFolder(u"/share/docs");
    }

    // Binds to kPhone before connecting, so the host sees the connection come from the admitted
    // address that also sent the start command. The receive timeout turns a missing reply into a
    // failed test instead of a hang.
    Socket Connect() {
        Socket socket = Socket::Tcp();
        EXPECT_EQ(socket.Bind(kPhone, 0), 0);
        EXPECT_EQ(socket.Connect(kLoopback, service.FeaturePort()), 0);
        socket.SetReceiveTimeout(5s);
        return socket;
    }

    // Counts datagrams that went to kPhone and hold exactly this one byte; each comparison adds 0
    // or 1.
    size_t RepliesOf(uint8_t byte) {
        size_t count = 0;
        for (const auto& datagram : datagrams.Sent()) {
            count += datagram.address == kPhone && datagram.bytes == std::vector<uint8_t>{byte};
        }
        return count;
    }

    // Sends one list request and reads the whole reply: a big-endian count, then that many records
    // of fixed size. TCP may deliver either part in pieces, hence the loops. Reading every record
    // leaves the stream at the start of the next reply, so the same socket can list again. A
    // close, error or timeout gives 0xFFFFFFFF, which no test expects as a count.
    uint32_t ListCount(Socket& phone, std::u16string_view path) {
        auto request = ListRequest(path);
        EXPECT_EQ(phone.Send(request.data(), request.size()), static_cast<int>(request.size()));
        uint8_t header[4] = {};
        size_t got = 0;
        while (got < 4) {
            int n = phone.Receive(header + got, 4 - got);
            if (n <= 0)
                return 0xFFFFFFFF;
            got += static_cast<size_t>(n);
        }
        uint32_t count = ReadBE32(header);
        std::vector<uint8_t> rest(count * kListingRecordSize);
        got = 0;
        while (got < rest.size()) {
            int n = phone.Receive(rest.data() + got, rest.size() - got);
            if (n <= 0)
                return 0xFFFFFFFF;
            got += static_cast<size_t>(n);
        }
        return count;
    }

    RecordingDatagramSender datagrams;
    ReplyLinks replies{datagrams};
    AdmittedSenders admitted;
    PacketQueue queue{8, 1024};
    ManualResetEvent dispatcher_event;
    StatusModel status;
    FakeFileSystem files;
    RecordingInputSink input;
    // Declared after everything it refers to, so it is destroyed first and its threads end while
    // those objects still exist.
    FeatureService service{FeatureServiceParts{replies, admitted, queue, dispatcher_event, status,
                                               &files, &input, testing::FindFreePortBase()}};
};

TEST_F(FeatureServiceTest, StartCommandOpensAChannelAndASecondOneIsOnlyAnswered) {
    service.StartFeature(MakePacket({12, kLinkWifiStream}, kPhone));
    EXPECT_EQ(RepliesOf(0x04), 1u);
    EXPECT_TRUE(service.HasWifiChannel());
    Socket phone = Connect();
    // The folder docs is added empty yet is expected to list 2 records, so /share with its one
    // child lists 3.
    EXPECT_EQ(ListCount(phone, u"/share"), 3u);

    // A screen request while the file browser runs: answered, nothing new.
    service.StartFeature(MakePacket({19, kLinkWifiStream, 0, 0, 0, 2, 0}, kPhone));
    EXPECT_EQ(RepliesOf(0x04), 2u);
    // The old connection still answers, so the second request did not replace the running channel.
    EXPECT_EQ(ListCount(phone, u"/share"), 3u);

    // The phone closes: the channel and its transport go, and a new request opens anew.
    phone.Close();
    // Without this wait the next start command could still find the old channel and would only be
    // answered.
    ASSERT_TRUE(Eventually([&] { return !service.HasWifiChannel(); }));
    service.StartFeature(MakePacket({12, kLinkWifiStream}, kPhone));
    EXPECT_EQ(RepliesOf(0x04), 3u);
    Socket again = Connect();
    EXPECT_EQ(ListCount(again, u"/share/docs"), 2u);
}

TEST_F(FeatureServiceTest, TouchOnTheMainLinkNeedsAWifiChannel) {
    std::vector<uint8_t> touch = {20, 1};
    // Only the 16 added bytes get 0x3F; the two leading bytes keep their values and do not reach
    // the sink.
    touch.resize(2 + 16, 0x3F);
    service.HandleMainLinkTouch(MakePacket(touch, kPhone));
    EXPECT_TRUE(input.touches.empty());
    service.StartFeature(MakePacket({12, kLinkWifiStream}, kPhone));
    // No phone has connected yet: the channel's existence alone opens the touch path.
    service.HandleMainLinkTouch(MakePacket(touch, kPhone));
    ASSERT_EQ(input.touches.size(), 1u);
    EXPECT_EQ(input.touches[0].size(), 16u);
}

TEST_F(FeatureServiceTest, StopEndsRunningChannelsAndLaterRequestsCreateNothing) {
    service.StartFeature(MakePacket({12, kLinkWifiStream}, kPhone));
    Socket phone = Connect();
    EXPECT_EQ(ListCount(phone, u"/share"), 3u);
    service.Stop();
    EXPECT_FALSE(service.HasWifiChannel());
    uint8_t byte;
    // 0 means the host closed the connection; a timeout would not give 0.
    EXPECT_EQ(phone.Receive(&byte, 1), 0);
    service.StartFeature(MakePacket({12, kLinkWifiStream}, kPhone));
    EXPECT_FALSE(service.HasWifiChannel());
}

TEST_F(FeatureServiceTest, ManyOpenCloseCyclesLeaveNoChannelBehind) {
    for (int i = 0; i < 20; ++i) {
        service.StartFeature(MakePacket({12, kLinkWifiStream}, kPhone));
        Socket phone = Connect();
        ASSERT_EQ(ListCount(phone, u"/share"), 3u) << "cycle " << i;
        phone.Close();
        ASSERT_TRUE(Eventually([&] { return !service.HasWifiChannel(); })) << "cycle " << i;
    }
}

TEST_F(FeatureServiceTest, MainLinkRequestWithoutAMainLinkCreatesNothing) {
    // Sender 0 stands for the main link's phone. SetMainLink was not called, so there is no link
    // to run a channel on.
    service.StartFeature(MakePacket({12, kLinkBluetooth}, 0));
    EXPECT_FALSE(service.HasMainLinkChannel());
    EXPECT_TRUE(datagrams.Sent().empty());
}

}  // namespace
}  // namespace quivan
