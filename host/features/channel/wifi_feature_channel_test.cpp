/*
 * Runs a WifiFeatureChannel over real TCP on the loopback network, with a fake file system and a
 * recording input sink behind its handler. Open starts the channel and connects a socket that
 * plays the phone; the tests then write raw command bytes and check the replies, the typed text or
 * the quit event. Channel threads do the work, so results are awaited with time limits. The link
 * is stopped before the channel is released, because Release joins threads that may be blocked on
 * it.
 */
#include "host/features/channel/wifi_feature_channel.h"

#include <gtest/gtest.h>
#if defined(__linux__)
#include <sys/syscall.h>
#endif

#include <chrono>
#include <thread>

#include "host/connection/wifi_network_tcp.h"
#include "host/features/channel/feature_test_support.h"
#include "platform/fake/fake_file_system.h"
#include "testing/eventually.h"
#if defined(__linux__)
#include "testing/blocked_thread.h"
#endif

namespace quivan {
namespace {

using namespace std::chrono_literals;

constexpr Ipv4 kLoopback = MakeIpv4(127, 0, 0, 1);
// The transport's address check admits this address alone, so each phone socket binds to it before
// connecting.
constexpr Ipv4 kPhone = MakeIpv4(127, 0, 0, 2);

// TCP may deliver a reply in parts, so this reads until count bytes are in. A close, an error or a
// timeout before that gives false.
bool ReceiveExactly(Socket& socket, uint8_t* buffer, size_t count) {
    size_t got = 0;
    while (got < count) {
        int n = socket.Receive(buffer + got, count - got);
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

using testing::Eventually;

// The counter belongs to the test, so it can still be read after Release has destroyed the worker.
class CountingWorker : public FeatureWorker {
public:
    explicit CountingWorker(int* stops) : stops_(stops) {}
    void Stop() override { ++*stops_; }

private:
    int* stops_;
};

class WifiFeatureChannelTest : public ::testing::Test {
protected:
    void Open(const FeatureSettings& settings = {}) {
        channel = std::make_unique<WifiFeatureChannel>(settings, transport, quit, handler, workers);
        channel->Start();
        phone = Socket::Tcp();
        ASSERT_EQ(phone.Bind(kPhone, 0), 0);
        ASSERT_EQ(phone.Connect(kLoopback, transport.Port()), 0);
        // A reply that never comes then fails the read instead of hanging the test.
        phone.SetReceiveTimeout(5s);
    }

    // What the quit monitor does.
    void TearDown() override {
        transport.StopLink();
        if (channel)
            channel->Release();
    }

    void Send(const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(phone.Send(bytes.data(), bytes.size()), static_cast<int>(bytes.size()));
    }

    std::vector<uint8_t> Listing() {
        uint8_t count[4];
        EXPECT_TRUE(ReceiveExactly(phone, count, 4));
        std::vector<uint8_t> records(ReadBE32(count) * kListingRecordSize);
        EXPECT_TRUE(ReceiveExactly(phone, records.data(), records.size()));
        return records;
    }

    FakeFileSystem files;
    FileBrowser browser{files};
    TextPaste paste;
    RecordingInputSink input;
    FeatureCommandHandler handler{browser, paste, input};
    FeatureWorkerRegistry workers;
    CWifiNetwork_TCP transport{0, [](Ipv4 address) { return address == kPhone; }};
    ManualResetEvent quit;
    // Declared after the transport, quit event, handler and workers it refers to, so it is
    // destroyed before them.
    std::unique_ptr<WifiFeatureChannel> channel;
    Socket phone;
};

TEST_F(WifiFeatureChannelTest, FileBrowserServesTheBackChannelUntilThePhoneCloses) {
    files.AddFolder(u"/data/sub");
    Open();
    Send(ListRequest(u"/data"));
    // An empty folder gives two records in the tests below; sub is the third.
    EXPECT_EQ(Listing().size(), 3 * kListingRecordSize);
    phone.Close();
    EXPECT_TRUE(quit.WaitFor(5s));
}

TEST_F(WifiFeatureChannelTest, GluedPacketsAreOnePacketAndLongOnesAreSplitAt1024) {
    Open();
    // Two commands in one write arrive in one receive: the second is payload of the first.
    std::vector<uint8_t> glued = {8, 0, 0, 0, 2, 'a', 'b', 8, 0, 0, 0, 1, 'z'};
    Send(glued);
    // Waiting for the first text keeps the next write from joining this one in a single receive.
    ASSERT_TRUE(Eventually([&] {
        std::lock_guard lock(input.lock_);
        return !input.typed.empty();
    }));
    // 1032 bytes in one write: the first 1024 are a packet, the last 8 the next one.
    std::vector<uint8_t> longer = {8, 0, 0, 0x03, 0xFB};  // 1019 characters
    // The 5 bytes of head and 1019 characters fill the 1024-byte packet exactly, so the next
    // command starts on a packet boundary.
    longer.resize(1024, 'x');
    longer.insert(longer.end(), {8, 0, 0, 0, 3, 'p', 'q', 'r'});
    Send(longer);
    ASSERT_TRUE(Eventually([&] {
        std::lock_guard lock(input.lock_);
        return input.typed.size() >= 2 + 1019 + 3;
    }));
    std::lock_guard lock(input.lock_);
    // The "z" is missing because its command was only payload of the first packet.
    EXPECT_EQ(input.typed, "ab" + std::string(1019, 'x') + "pqr");
}

TEST_F(WifiFeatureChannelTest, CloseCommandEndsTheChannel) {
    Open();
    // The phone stays connected, so quit has to come from the command thread, not from the
    // receiver noticing a close.
    Send({6});
    EXPECT_TRUE(quit.WaitFor(5s));
}

TEST_F(WifiFeatureChannelTest, PhoneLeavingInTheMiddleOfAFetchEndsTheChannel) {
    FakeFileSystem::Node big;
    // 256 MiB is far more than the socket buffers take, so the host is still sending when the
    // phone closes.
    big.size = 256ull << 20;
    files.AddNode(u"/big.bin", big);
    Open();
    Send(PathRequest(1, u"/big.bin"));
    uint8_t size[8];
    ASSERT_TRUE(ReceiveExactly(phone, size, 8));
    // The low word comes first, and this size fits in it.
    EXPECT_EQ(ReadBE32(size), 256u << 20);
    phone.Close();
    // The host's sends fail (no signal kills the process) and the channel ends.
    EXPECT_TRUE(quit.WaitFor(10s));
}

TEST_F(WifiFeatureChannelTest, ReleaseEndsAChannelWhoseListenerNeverSawAPhone) {
    channel =
        std::make_unique<WifiFeatureChannel>(FeatureSettings{}, transport, quit, handler, workers);
#if defined(__linux__)
    // Taken before Start, so that the channel's threads can be told from those already running.
    const std::vector<pid_t> before = testing::ThreadIds();
    channel->Start();
    // The stop must end an accept that has really blocked (in the channel's starter thread).
    EXPECT_TRUE(testing::WaitUntilNewThreadAsleepIn(before, {SYS_accept, SYS_accept4}));
#else
    channel->Start();
    // Nothing here shows what the starter does: it gets the time to block.
    std::this_thread::sleep_for(50ms);
#endif
    transport.StopLink();
    channel->Release();
    // Release has joined the starter, so the event can be checked without waiting.
    EXPECT_TRUE(quit.IsSet());  // the starter saw the listener fail
}

TEST_F(WifiFeatureChannelTest, ScreenWithoutWorkersServesTheBackChannel) {
    FeatureSettings screen;
    // With no worker registered the screen feature still starts its receiver, which is what
    // answers the listing.
    screen.screen = true;
    files.AddFolder(u"/d");
    Open(screen);
    Send(ListRequest(u"/d"));
    EXPECT_EQ(Listing().size(), 2 * kListingRecordSize);
}

TEST_F(WifiFeatureChannelTest, RegisteredWorkerStartsWithTheConnectionAndStopsAtRelease) {
    int stops = 0;
    const FeatureSettings* seen = nullptr;
    workers.Register(FeatureKind::kPresentation, [&](const FeatureWorkerContext& context) {
        seen = &context.settings;
        EXPECT_EQ(&context.quit, &quit);
        return std::make_unique<CountingWorker>(&stops);
    });
    FeatureSettings presentation;
    presentation.presentation = true;
    presentation.width = 1024;
    Open(presentation);
    // Stopping the link before the phone is accepted would leave the worker unstarted. Once it is
    // accepted, Release joins the starter before it stops the worker, so a start under way is
    // completed first.
    ASSERT_TRUE(Eventually([&] { return transport.IsConnected(); }));
    transport.StopLink();
    channel->Release();
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->width, 1024);
    // The second Release, in TearDown, returns at once, so the worker is stopped once only.
    EXPECT_EQ(stops, 1);
}

TEST_F(WifiFeatureChannelTest, ASecondPhoneIsClosedWhileTheFirstKeepsWorking) {
    files.AddFolder(u"/d");
    Open();
    // The first phone must be accepted before the second connects, or their roles could be
    // swapped.
    ASSERT_TRUE(Eventually([&] { return transport.IsConnected(); }));
    Socket second = Socket::Tcp();
    // The second phone uses the admitted address, so it is turned away for coming second and not
    // for its address.
    ASSERT_EQ(second.Bind(kPhone, 0), 0);
    ASSERT_EQ(second.Connect(kLoopback, transport.Port()), 0);
    second.SetReceiveTimeout(5s);
    uint8_t byte;
    // Zero means that the host closed the connection.
    EXPECT_EQ(second.Receive(&byte, 1), 0);
    Send(ListRequest(u"/d"));
    EXPECT_EQ(Listing().size(), 2 * kListingRecordSize);
}

}  // namespace
}  // namespace quivan
