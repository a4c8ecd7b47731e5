/*
 * Checks where command packets keep their link kind and where their text ends. Builders are
 * compared with byte sequences spelled out by hand, and the readers are then run on packets made
 * from such bytes, so a layout error shared by builder and reader still shows.
 */
#include "protocol/command_packet.h"

#include <gtest/gtest.h>

#include "protocol/link_kind.h"
#include "protocol/wire_test_support.h"

namespace quivan {
namespace {

TEST(CommandPacket, TextCommandsAndThePingNameTheirLinkInTheLastByte) {
    for (uint8_t code :
         {kCmdNameText0, kCmdNameText1, kCmdClientOsText, kCmdPing, kCmdClientVersionText}) {
        // Bytes 1 and 1023 get different link kinds, 3 and 1, so the result tells which of them
        // was read.
        CommandPacket packet = PacketOf({code, kLinkWifiStream});
        packet.bytes[1023] = kLinkWifiDatagram;
        EXPECT_EQ(packet.LinkByte(), kLinkWifiDatagram) << int{code};
    }
    // A sample of the codes that take the default branch, with the same two values and the
    // opposite answer.
    for (uint8_t code : {kCmdMouseReport, kCmdFileBrowser, kCmdDiscovery, kCmdPresentation}) {
        CommandPacket packet = PacketOf({code, kLinkWifiStream});
        packet.bytes[1023] = kLinkWifiDatagram;
        EXPECT_EQ(packet.LinkByte(), kLinkWifiStream) << int{code};
    }
}

TEST(TextCommand, FieldByField) {
    const std::vector<uint8_t> packet = SerializeTextCommand(kCmdClientOsText, "Android", 1);
    // 1 + 7 + 1015 + 1 bytes make the 1024 of a full packet.
    EXPECT_EQ(packet, Spell({
                          {7},               // command: the client OS text
                          Bytes("Android"),  // text
                          Zeros(1015),       // zero to byte 1022
                          {1},               // link kind
                      }));
    EXPECT_EQ(CommandText(PacketOf(packet)), "Android");
}

TEST(TextCommand, TheTextEndsBeforeTheLinkByte) {
    // 1100 characters are 78 more than fit; the surplus must neither lengthen the packet nor run
    // over the link byte.
    const std::string long_text(1100, 'x');
    const std::vector<uint8_t> packet = SerializeTextCommand(kCmdNameText0, long_text, 1);
    ASSERT_EQ(packet.size(), 1024u);
    EXPECT_EQ(packet[1022], 'x');
    EXPECT_EQ(packet[1023], 1);
    // All 1023 bytes after the code non-zero: the text is the first 1022.
    CommandPacket full = PacketOf(packet);
    // With no zero byte left, only the bound in CommandText ends the text.
    full.bytes[1023] = 'x';
    EXPECT_EQ(CommandText(full), std::string(1022, 'x'));
}

TEST(Ping, FieldByField) {
    EXPECT_EQ(SerializePing(kLinkWifiDatagram), Spell({
                                                    {8},          // command: ping
                                                    Zeros(1022),  // nothing
                                                    {1},          // link kind
                                                }));
}

TEST(LinkCommand, IsTheCodeAndTheLinkKind) {
    EXPECT_EQ(SerializeLinkCommand(kCmdStartUpdateServer, kLinkWifiDatagram),
              (std::vector<uint8_t>{10,    // command: start the update server
                                    1}));  // link kind
}

}  // namespace
}  // namespace quivan
