// A stream link that carries a phone's main link: its command packets, every answer and the
// data of the features that run over it (the Bluetooth connection is one).
#pragma once

#include "host/connection/network.h"

namespace quivan {

class MainStreamLink : public CNetwork {
public:
    // Marks the link not connected and closes its connection, first waking every thread
    // blocked on it. True when it was connected.
    virtual bool Disconnect() = 0;
};

}  // namespace quivan
