// CNetwork: the transport interface every link to a phone implements. The ten operations
// keep their slot order; results are return codes, never exceptions.
#pragma once

#include <cstdint>

#include "base/ipv4.h"
#include "protocol/link_kind.h"

namespace quivan {

class CNetwork {
public:
    virtual ~CNetwork() = default;

    // One blocking send of the whole buffer; 0 or -1.
    virtual int Send(const uint8_t* bytes, int length, int* sent) = 0;
    // The byte count or -1.
    virtual int SendBytes(const uint8_t* bytes, int length) = 0;
    virtual int SendOverlapped(const uint8_t* bytes, int length) = 0;
    virtual int WaitSendDone(int* transferred) = 0;
    // One receive of at most capacity bytes; returns 0 or the socket error code. received is
    // the byte count (-1 on failure); sender the IPv4 address of a datagram's sender, 0 for
    // stream links.
    virtual int Receive(uint8_t* buffer, int capacity, int* received, Ipv4* sender) = 0;
    // Writes a zero-terminated text of at most capacity characters (some links write nothing).
    virtual void GetPeerText(char16_t* text, int capacity) = 0;
    virtual void Shutdown() = 0;
    virtual int GetLocalText(char16_t* text, int capacity) = 0;
    // 0 accepted, 1 refused, 2 failed.
    virtual int Accept() = 0;
    virtual int GetLinkKind() = 0;
};

// Copies text into a zero-terminated buffer of capacity characters, cutting it to fit.
void CopyToTextBuffer(char16_t* buffer, int capacity, const char16_t* text, int length);

}  // namespace quivan
