/*
 * Exercises the feature connection over real loopback sockets. Separate 127.0.0.x source addresses
 * let one machine play the admitted phone and a stranger. The tests cover admission, traffic in
 * both directions, stopping while another thread is blocked, and a listener that could not be
 * opened.
 */
#include "host/connection/wifi_network_tcp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace quivan {
namespace {

using namespace std::chrono_literals;

constexpr Ipv4 kLoopback = MakeIpv4(127, 0, 0, 1);
constexpr Ipv4 kAdmittedPhone = MakeIpv4(127, 0, 0, 2);
constexpr Ipv4 kStranger = MakeIpv4(127, 0, 0, 3);

// Binding to the chosen address with port 0 makes the host see that address as the peer. The
// connect completes through the listen backlog, so it can run before Accept on the same thread.
// The timeout turns a missing answer into a failed check instead of a hang.
Socket ConnectFrom(Ipv4 address, uint16_t port) {
    Socket socket = Socket::Tcp();
    EXPECT_EQ(socket.Bind(address, 0), 0);
    EXPECT_EQ(socket.Connect(kLoopback, port), 0);
    socket.SetReceiveTimeout(2s);
    return socket;
}

// True when the host closed the connection (the receive sees the end of the stream).
bool ClosedByHost(Socket& socket) {
    uint8_t byte;
    return socket.Receive(&byte, 1) == 0;
}

class FeatureTransportTest : public ::testing::Test {
protected:
    // Port 0 lets the system pick a free port, which the tests read back with Port.
    CWifiNetwork_TCP transport{0, [](Ipv4 address) { return address == kAdmittedPhone; }};
};

TEST_F(FeatureTransportTest, OnlyAnAdmittedPhoneIsAcceptedAndOnlyOne) {
    ASSERT_EQ(transport.ListenError(), 0);
    const uint16_t port = transport.Port();

    // A stranger is closed at once, even while no phone is connected.
    Socket stranger = ConnectFrom(kStranger, port);
    EXPECT_EQ(transport.Accept(), 1);
    EXPECT_TRUE(ClosedByHost(stranger));
    EXPECT_FALSE(transport.IsConnected());

    Socket phone = ConnectFrom(kAdmittedPhone, port);
    EXPECT_EQ(transport.Accept(), 0);
    EXPECT_TRUE(transport.IsConnected());

    // A second admitted connection is refused; the first keeps working.
    Socket second = ConnectFrom(kAdmittedPhone, port);
    EXPECT_EQ(transport.Accept(), 1);
    EXPECT_TRUE(ClosedByHost(second));

    const uint8_t ping[] = {8, 1, 2};
    ASSERT_EQ(phone.Send(ping, sizeof ping), 3);
    uint8_t buffer[1024];
    int received = 0;
    // A nonzero start value shows that Receive really writes 0 for the sender.
    Ipv4 sender = 99;
    EXPECT_EQ(transport.Receive(buffer, sizeof buffer, &received, &sender), 0);
    EXPECT_EQ(received, 3);
    EXPECT_EQ(sender, 0u);
    EXPECT_EQ(transport.SendBytes(ping, 3), 3);
    int sent = 0;
    EXPECT_EQ(transport.Send(ping, 2, &sent), 0);
    EXPECT_EQ(sent, 2);
    uint8_t answer[5];
    size_t got = 0;
    // The stream keeps no packet boundaries: the sends of 3 and 2 bytes may arrive joined or
    // split, so the loop gathers until all 5 are there.
    while (got < sizeof answer) {
        int count = phone.Receive(answer + got, sizeof answer - got);
        ASSERT_GT(count, 0);
        got += static_cast<size_t>(count);
    }
    EXPECT_EQ(std::vector<uint8_t>(answer, answer + 5), (std::vector<uint8_t>{8, 1, 2, 8, 1}));

    // The phone leaving reads as a receive of 0 bytes.
    phone.Close();
    EXPECT_EQ(transport.Receive(buffer, sizeof buffer, &received, &sender), 0);
    EXPECT_EQ(received, 0);
}

TEST_F(FeatureTransportTest, StopLinkWakesAPendingAcceptAndReceive) {
    auto pending_accept = std::async(std::launch::async, [&] { return transport.Accept(); });
    // Still pending after 100 ms means that Accept is blocked, so its return below is the work of
    // StopLink.
    EXPECT_EQ(pending_accept.wait_for(100ms), std::future_status::timeout);
    transport.StopLink();
    ASSERT_EQ(pending_accept.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(pending_accept.get(), 2);
    EXPECT_EQ(transport.Accept(), 2);

    // A second transport is needed, because the first one is stopped for good.
    CWifiNetwork_TCP connected{0, [](Ipv4) { return true; }};
    Socket phone = ConnectFrom(kAdmittedPhone, connected.Port());
    ASSERT_EQ(connected.Accept(), 0);
    auto pending_receive = std::async(std::launch::async, [&] {
        uint8_t buffer[1024];
        int received = 0;
        int error = connected.Receive(buffer, sizeof buffer, &received, nullptr);
        // A woken receive may report an error or the end of the stream; either one counts as
        // having ended.
        return error != 0 || received == 0;
    });
    EXPECT_EQ(pending_receive.wait_for(100ms), std::future_status::timeout);
    connected.StopLink();
    ASSERT_EQ(pending_receive.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(pending_receive.get());
    const uint8_t byte = 1;
    EXPECT_EQ(connected.SendBytes(&byte, 1), -1);
}

TEST_F(FeatureTransportTest, APortInUseShowsAsAFailedAccept) {
    // The fixture's transport already listens on this port. Construction still completes, and the
    // failure shows in ListenError and Accept.
    CWifiNetwork_TCP clash{transport.Port(), [](Ipv4) { return true; }};
    EXPECT_NE(clash.ListenError(), 0);
    EXPECT_EQ(clash.Accept(), 2);
}

TEST_F(FeatureTransportTest, PeerAndLocalTextsAreLeftUntouchedAndTheKindIsThree) {
    // Filled beforehand, so that a write by either text call would show.
    char16_t text[8] = {u'x', u'y', 0};
    transport.GetPeerText(text, 8);
    EXPECT_EQ(transport.GetLocalText(text, 8), 1);
    EXPECT_EQ(std::u16string(text), u"xy");
    EXPECT_EQ(transport.GetLinkKind(), 3);
}

}  // namespace
}  // namespace quivan
