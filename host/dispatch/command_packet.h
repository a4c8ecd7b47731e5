// A command packet as the dispatcher takes it from the command queue.
#pragma once

#include <array>
#include <cstdint>

#include "base/ipv4.h"

namespace quivan {

enum CommandCode : uint8_t {
    kCmdNameText0 = 0,
    kCmdNameText1 = 1,
    kCmdMouseReport = 2,
    kCmdKeyboardReport = 3,
    kCmdGamepadReport = 5,
    kCmdPointer = 6,
    kCmdClientOsText = 7,
    kCmdPing = 8,
    kCmdClientVersionText = 9,
    kCmdStartUpdateServer = 10,
    kCmdBluetoothDisconnect = 11,
    kCmdFileBrowser = 12,
    kCmdMediaKeys = 13,
    kCmdSystemCommand = 15,
    kCmdDiscovery = 16,
    kCmdConnectWithPassword = 17,
    kCmdConnectWithoutPassword = 18,
    kCmdScreenStream = 19,
    kCmdTouch = 20,
    kCmdVideoFromPhone = 21,
    kCmdVideoControl = 22,
    kCmdPresentation = 23,
};
constexpr int kCommandCodeCount = 24;

struct CommandPacket {
    static constexpr int kSize = 1024;
    // Bytes beyond length are zero.
    std::array<uint8_t, kSize> bytes{};
    // Bytes the link delivered, 1 to kSize.
    int length = 0;
    // The datagram's sender; 0 for a packet from the Bluetooth connection.
    Ipv4 sender = 0;

    uint8_t Code() const { return bytes[0]; }
    // The link kind byte: byte 1 for most commands, the last byte for the text commands and
    // the ping.
    uint8_t LinkByte() const;
};

}  // namespace quivan
