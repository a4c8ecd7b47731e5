// Link kinds: the value of a transport's GetLinkKind and of the link byte of a command packet
// (where the phone wants its answer, or which link a feature runs on).
#pragma once

#include <cstdint>

namespace quivan {

enum LinkKind : uint8_t {
    kLinkWifiDatagram = 1,
    kLinkBluetooth = 2,
    kLinkWifiStream = 3,
};

}  // namespace quivan
