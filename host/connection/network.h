// CNetwork: the transport interface every link to a phone implements. The ten operations
// keep their slot order; five of them are PhoneLink's, all that the queue and the features
// use. Results are return codes, never exceptions.
#pragma once

#include <cstdint>

#include "base/ipv4.h"
#include "host/connection/phone_link.h"
#include "protocol/link_kind.h"

namespace quivan {

class CNetwork : public PhoneLink {
public:
    int Send(const uint8_t* bytes, int length, int* sent) override = 0;
    int SendBytes(const uint8_t* bytes, int length) override = 0;
    virtual int SendOverlapped(const uint8_t* bytes, int length) = 0;
    virtual int WaitSendDone(int* transferred) = 0;
    int Receive(uint8_t* buffer, int capacity, int* received, Ipv4* sender) override = 0;
    // Writes a zero-terminated text of at most capacity characters (some links write nothing).
    virtual void GetPeerText(char16_t* text, int capacity) = 0;
    void Shutdown() override = 0;
    virtual int GetLocalText(char16_t* text, int capacity) = 0;
    // 0 accepted, 1 refused, 2 failed.
    virtual int Accept() = 0;
    int GetLinkKind() override = 0;
};

// Copies text into a zero-terminated buffer of capacity characters, cutting it to fit.
void CopyToTextBuffer(char16_t* buffer, int capacity, const char16_t* text, int length);

}  // namespace quivan
