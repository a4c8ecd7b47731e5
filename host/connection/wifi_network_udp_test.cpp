/*
 * Checks CWifiNetwork_UDP against a fake system and real UDP sockets on the loopback address. The
 * text tests fill the fake address table and compare the listing that comes back. The socket tests
 * show that datagrams of unusable size do not end a receive, and that a blocked receive can be
 * woken from a second thread.
 */
#include "host/connection/wifi_network_udp.h"

#include <gtest/gtest.h>
#if defined(__linux__)
#include <sys/syscall.h>
#endif

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/fake/fake_system.h"
#if defined(__linux__)
#include "testing/blocked_thread.h"
#include "testing/eventually.h"
#endif

namespace quivan {
namespace {

TEST(WifiNetworkUdpLocalText, ListsEveryAddressButLoopbackWithItsAdapter) {
    FakeSystem system;
    system.rows = {{MakeIpv4(127, 0, 0, 1), 1, u"lo"},
                   {MakeIpv4(192, 168, 1, 20), 2, u"Wi-Fi"},
                   {MakeIpv4(10, 0, 0, 5), 3, u""},                        // no adapter
                   {MakeIpv4(10, 0, 0, 6), 4, std::u16string(129, u'x')},  // name too long
                   {MakeIpv4(172, 16, 0, 9), 5, u"eth0"}};
    CWifiNetwork_UDP udp(system, {0, 0});
    char16_t text[1024];
    // Of the five rows only two can be listed: loopback, the row without an adapter and the one
    // with a 129-character name are left out, and the rest keep the table's order.
    ASSERT_EQ(udp.GetLocalText(text, 1024), 1);
    EXPECT_EQ(std::u16string(text), u"-Wi-Fi : 192.168.1.20\n-eth0 : 172.16.0.9\n");

    // Eight characters hold seven of text and the terminator, so the listing is cut in the middle
    // of its first line.
    char16_t small[8];
    udp.GetLocalText(small, 8);
    EXPECT_EQ(std::u16string(small), u"-Wi-Fi ");
}

TEST(WifiNetworkUdpLocalText, LoopbackOnlyGivesEmptyTextAndUnreadableTableGivesZero) {
    FakeSystem system;
    system.rows = {{MakeIpv4(127, 0, 0, 1), 1, u"lo"}};
    CWifiNetwork_UDP udp(system, {0, 0});
    char16_t text[64] = u"untouched";
    EXPECT_EQ(udp.GetLocalText(text, 64), 1);
    EXPECT_EQ(std::u16string(text), u"");
    system.address_table_readable = false;
    EXPECT_EQ(udp.GetLocalText(text, 64), 0);
}

TEST(WifiNetworkUdp, DropsEmptyAndOversizedDatagramsAndKeepsReceiving) {
    FakeSystem system;
    // A free port for the host's receive socket.
    Socket probe = Socket::Udp();
    ASSERT_EQ(probe.Bind(0, 0), 0);
    uint16_t port = probe.LocalPort();
    // The probe must let go of the port before the host binds it, or the bind below would fail.
    probe.Close();
    CWifiNetwork_UDP host(system, {port, port});
    ASSERT_EQ(host.BindError(), 0);

    Socket phone = Socket::Udp();
    const uint8_t empty = 0;
    // One byte more than the 1024-byte receive buffer. Its bytes are 8 like the ping's first, so
    // the length of 3 below is what tells the two apart.
    std::vector<uint8_t> oversized(1025, 8);
    const uint8_t ping[] = {8, 0, 0};
    phone.SendTo(&empty, 0, MakeIpv4(127, 0, 0, 1), port);
    phone.SendTo(oversized.data(), oversized.size(), MakeIpv4(127, 0, 0, 1), port);
    phone.SendTo(ping, sizeof ping, MakeIpv4(127, 0, 0, 1), port);

    uint8_t buffer[1024] = {};
    int received = 0;
    Ipv4 sender = 0;
    // A single call must pass over the first two datagrams and return the third.
    ASSERT_EQ(host.Receive(buffer, 1024, &received, &sender), 0);
    EXPECT_EQ(received, 3);
    EXPECT_EQ(sender, MakeIpv4(127, 0, 0, 1));
    EXPECT_EQ(buffer[0], 8);
}

TEST(WifiNetworkUdp, StopReceivingWakesABlockedReceive) {
    FakeSystem system;
    CWifiNetwork_UDP udp(system, {0, 0});
    // Starts at the success value, so the last check holds only if Receive reported a failure. It
    // is read after the join, which makes the thread's write visible here.
    int result = 0;
#if defined(__linux__)
    std::atomic<pid_t> receiver_id{0};
#endif
    std::thread receiver([&] {
#if defined(__linux__)
        receiver_id = testing::ThisThreadId();
#endif
        uint8_t buffer[1024];
        int received = 0;
        Ipv4 sender = 0;
        result = udp.Receive(buffer, 1024, &received, &sender);
    });
#if defined(__linux__)
    // The stop must wake a receive that has really blocked.
    EXPECT_TRUE(testing::Eventually([&] { return receiver_id != 0; }));
    EXPECT_TRUE(testing::WaitUntilAsleepIn(receiver_id, {SYS_recvfrom}));
#else
    // Nothing here shows what the thread does: it gets the time to block.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
#endif
    udp.StopReceiving();
    receiver.join();
    EXPECT_NE(result, 0);
}

}  // namespace
}  // namespace quivan
