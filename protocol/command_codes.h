// The main link's command codes: byte 0 of every packet a phone sends on the datagram link or
// the Bluetooth connection, 0 to 23 (other values are ignored).
#pragma once

#include <cstdint>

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
inline constexpr int kCommandCodeCount = 24;

}  // namespace quivan
