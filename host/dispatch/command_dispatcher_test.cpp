/*
 * Feeds hand-made packets to the dispatcher and looks at what comes out: the codes its handlers
 * saw, the answers on two recording links, and the status fields. Most tests call Dispatch
 * directly on their own thread; the last one runs the dispatcher's thread with a scripted link. An
 * answer lands in datagrams when the packet's link byte is 1 and in bluetooth when it is 0,
 * whatever the sender address says.
 */
#include "host/dispatch/command_dispatcher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/connection/fake_links.h"

namespace quivan {
namespace {

constexpr Ipv4 kPhoneA = MakeIpv4(127, 0, 0, 2);
constexpr Ipv4 kPhoneB = MakeIpv4(127, 0, 0, 3);
constexpr Ipv4 kBluetooth = 0;

// The copy is not bounded, so bytes may hold at most the packet's 1024. Whatever is not given
// stays zero, including byte 1023, which the text commands and the ping use as their link byte.
CommandPacket MakePacket(std::vector<uint8_t> bytes, Ipv4 sender) {
    CommandPacket packet;
    std::copy(bytes.begin(), bytes.end(), packet.bytes.begin());
    packet.length = static_cast<int>(bytes.size());
    packet.sender = sender;
    return packet;
}

// Lays out a full-size text command: the code in byte 0, the text from byte 1, the link in byte
// 1023. The link is written last and replaces the final character of a 1023-character text.
CommandPacket TextPacket(uint8_t code, const std::string& text, uint8_t link, Ipv4 sender) {
    CommandPacket packet = MakePacket({code}, sender);
    std::memcpy(packet.bytes.data() + 1, text.data(), std::min<size_t>(text.size(), 1023));
    packet.bytes[1023] = link;
    packet.length = 1024;
    return packet;
}

class DispatcherTest : public ::testing::Test {
protected:
    PacketQueue queue{8, 1024};
    ManualResetEvent event;
    AdmittedSenders admitted;
    RecordingDatagramSender datagrams;
    RecordingStreamLink bluetooth;
    ReplyLinks replies{datagrams};
    StatusModel status;
    // The dispatcher keeps references to the queue, event, admitted senders, reply links and
    // status, so these are declared before it and outlive it.
    CommandDispatcher dispatcher{queue, event, admitted, replies, status};
    std::vector<uint8_t> handled;

    void SetUp() override {
        replies.SetBluetooth(&bluetooth);
        // Every code gets a handler, even 0, 1, 7 and 8, which the dispatcher answers itself
        // without calling one; should one of those ever reach its handler, handled would show it.
        for (int code = 0; code < kCommandCodeCount; ++code) {
            dispatcher.SetHandler(static_cast<uint8_t>(code),
                                  [this](const CommandPacket& p) { handled.push_back(p.Code()); });
        }
    }
};

TEST_F(DispatcherTest, OnlyIdentificationDiscoveryAdmissionAndUpdateCommandsSkipTheCheck) {
    // Nobody is admitted in this test, so a code gets into handled only if it is open to strangers
    // and is passed to a handler. Codes 0, 1, 7 and 8 are open as well, but the dispatcher answers
    // them itself, so they are not in this list.
    const std::vector<uint8_t> open = {9, 10, 16, 17, 18};
    for (int code = 0; code < kCommandCodeCount; ++code) {
        handled.clear();
        // The link kind in byte 1 does not count for the text commands and the ping, whose link
        // byte is the last one.
        dispatcher.Dispatch(MakePacket({static_cast<uint8_t>(code), kLinkWifiDatagram}, kPhoneA));
        bool expected = std::find(open.begin(), open.end(), code) != open.end();
        EXPECT_EQ(!handled.empty(), expected) << "code " << code;
    }
    // The text commands and the ping are answered by the dispatcher itself, for anyone.
    EXPECT_EQ(datagrams.Sent().size(), 0u);  // link byte 1023 was 0: answers went to Bluetooth
    EXPECT_EQ(bluetooth.Sent().size(), 4u);  // 0x7F for 0, 1, 7 and 0x01 for 8
}

TEST_F(DispatcherTest, KeyboardReportIsCarriedOutOnlyAfterAdmission) {
    CommandPacket report = MakePacket({3, 1, 0, 0, 0x04, 0, 0, 0, 0}, kPhoneA);
    dispatcher.Dispatch(report);
    EXPECT_TRUE(handled.empty());
    // Admission applies from the next packet on; the report dropped above is not kept, so it has
    // to be sent again.
    admitted.AdmitSender(kPhoneA);
    dispatcher.Dispatch(report);
    EXPECT_EQ(handled, std::vector<uint8_t>{3});
    // Another address is still a stranger, and so is the Bluetooth link.
    dispatcher.Dispatch(MakePacket({3, 1}, kPhoneB));
    dispatcher.Dispatch(MakePacket({3, 2}, kBluetooth));
    EXPECT_EQ(handled.size(), 1u);
}

TEST_F(DispatcherTest, BluetoothPhoneMustBeAdmittedAgainAfterReconnecting) {
    admitted.AdmitSender(kBluetooth);
    dispatcher.Dispatch(MakePacket({2, 2, 1, 0, 0}, kBluetooth));
    admitted.ForgetBluetoothSender();
    dispatcher.Dispatch(MakePacket({2, 2, 1, 0, 0}, kBluetooth));
    // One entry for two equal reports: the second came after the Bluetooth flag was cleared.
    EXPECT_EQ(handled, std::vector<uint8_t>{2});
}

TEST_F(DispatcherTest, TextsAreCutTo1022BytesAndNamesShowSecondThenFirst) {
    // Of the 1024 bytes, one is the code and one the link, which leaves 1022 for the text; the
    // 1023rd x is overwritten by the link byte.
    dispatcher.Dispatch(TextPacket(0, std::string(1023, 'x'), 1, kPhoneA));
    EXPECT_EQ(dispatcher.Texts().name0, std::string(1022, 'x'));

    dispatcher.Dispatch(TextPacket(0, "Alpha", 1, kPhoneA));
    dispatcher.Dispatch(TextPacket(1, "Beta", 1, kPhoneA));
    dispatcher.Dispatch(TextPacket(7, "Android 14", 1, kPhoneA));
    dispatcher.Dispatch(TextPacket(9, "2.1.0", 1, kPhoneA));
    EXPECT_EQ(status.Field(StatusField::kClientName), u"Beta Alpha");
    EXPECT_EQ(status.Field(StatusField::kClientAddress), u"127.0.0.2");
    EXPECT_EQ(status.Field(StatusField::kClientOs), u"Android 14");
    EXPECT_EQ(status.Field(StatusField::kClientVersion), u"2.1.0");
    EXPECT_EQ(handled, std::vector<uint8_t>{9});  // the version check runs after storing

    // 0x7F for each of 0, 0, 1 and 7; nothing of its own for 9.
    auto sent = datagrams.Sent();
    ASSERT_EQ(sent.size(), 4u);
    for (const auto& datagram : sent) {
        EXPECT_EQ(datagram.address, kPhoneA);
        EXPECT_EQ(datagram.bytes, std::vector<uint8_t>{0x7F});
    }

    status.ClearClient();
    EXPECT_EQ(status.Field(StatusField::kClientName), u"");
    EXPECT_EQ(dispatcher.Texts().name1, "Beta");  // the stored texts stay
}

TEST_F(DispatcherTest, ClientFieldsHoldAtMost255Characters) {
    // 600 characters fit into the packet, so the cut to 255 comes from the status field and not
    // from the text limit of 1022.
    dispatcher.Dispatch(TextPacket(7, std::string(600, 'o'), 1, kPhoneA));
    EXPECT_EQ(status.Field(StatusField::kClientOs), std::u16string(255, u'o'));
}

TEST_F(DispatcherTest, PingIsAnsweredOnTheLinkOfItsLastByteToItsOwnSender) {
    CommandPacket ping = MakePacket({8}, kPhoneA);
    dispatcher.Dispatch(ping);  // byte 1023 is 0: the answer goes to the Bluetooth link
    EXPECT_EQ(bluetooth.Sent(), (std::vector<std::vector<uint8_t>>{{0x01}}));
    EXPECT_TRUE(datagrams.Sent().empty());

    // With link byte 1 the same ping is answered by datagram, and each answer goes to the address
    // its own packet came from.
    CommandPacket ping_a = ping;
    ping_a.bytes[1023] = 1;
    CommandPacket ping_b = ping_a;
    ping_b.sender = kPhoneB;
    dispatcher.Dispatch(ping_a);
    dispatcher.Dispatch(ping_b);
    auto sent = datagrams.Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].address, kPhoneA);
    EXPECT_EQ(sent[1].address, kPhoneB);
    EXPECT_EQ(sent[1].bytes, std::vector<uint8_t>{0x01});
}

TEST_F(DispatcherTest, UnknownCodesAreIgnored) {
    // The sender is admitted so that a missing admission cannot be the reason why nothing happens.
    admitted.AdmitSender(kPhoneA);
    // Two ways of being unknown: 4 and 14 lie inside the table but lose the fixture's handler
    // below, while 24, 100 and 255 lie beyond its 24 entries.
    for (int code : {4, 14, 24, 100, 255}) {
        dispatcher.SetHandler(4, nullptr);
        dispatcher.SetHandler(14, nullptr);
        dispatcher.Dispatch(MakePacket({static_cast<uint8_t>(code), 1}, kPhoneA));
    }
    EXPECT_TRUE(handled.empty());
    EXPECT_TRUE(datagrams.Sent().empty());
    EXPECT_TRUE(bluetooth.Sent().empty());
}

TEST_F(DispatcherTest, ThreadTakesRecordsInOrderAndStops) {
    admitted.AdmitSender(kPhoneA);
    ScriptedTransport link;
    for (uint8_t code : {2, 3, 5, 6})
        link.script.push_back({{code, 1}, kPhoneA});
    // A ping last: its answer tells that everything before it was handled.
    std::vector<uint8_t> ping(1024, 0);
    ping[0] = 8;
    ping[1023] = kLinkWifiDatagram;
    link.script.push_back({ping, kPhoneA});
    const size_t packets = link.script.size();
    dispatcher.Start();
    for (size_t i = 0; i < packets; ++i) {
        ASSERT_TRUE(queue.ReceiveInto(link));
        // The event is set after the packet is in the queue, so the woken thread has something to
        // take.
        event.Set();
    }
    // Waits for the ping's answer for at most about 400 times 5 ms, or 2 seconds, and goes on as
    // soon as it is there.
    for (int i = 0; i < 400 && datagrams.Sent().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Joining the thread comes before reading handled, which the handlers fill from that thread
    // without a lock.
    dispatcher.Stop();
    EXPECT_EQ(handled, (std::vector<uint8_t>{2, 3, 5, 6}));
    EXPECT_EQ(datagrams.Sent().size(), 1u);
}

}  // namespace
}  // namespace quivan
