// A main stream link over one connected stream socket at a time: a phone's connection is
// attached when accepted and closed by Disconnect. Sends and receives report like the
// feature connection's.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "host/connection/guarded_socket.h"
#include "host/connection/main_stream_link.h"

namespace quivan {

class StreamSocketLink : public MainStreamLink {
public:
    explicit StreamSocketLink(int link_kind = kLinkBluetooth) : link_kind_(link_kind) {}

    // Takes a newly accepted connection, with what GetPeerText reports for it; false (and the
    // socket is closed) when one is connected already.
    bool Attach(Socket connection, std::u16string peer_text);
    bool IsConnected() const { return connected_.load(); }

    int Send(const uint8_t* bytes, int length, int* sent) override;
    int SendBytes(const uint8_t* bytes, int length) override;
    int SendOverlapped(const uint8_t* bytes, int length) override;
    int WaitSendDone(int* transferred) override;
    int Receive(uint8_t* buffer, int capacity, int* received, Ipv4* sender) override;
    void GetPeerText(char16_t* text, int capacity) override;
    void Shutdown() override;
    int GetLocalText(char16_t* text, int capacity) override;
    int Accept() override;
    int GetLinkKind() override;
    bool Disconnect() override;

private:
    const int link_kind_;
    std::mutex state_lock_;
    std::u16string peer_text_;
    GuardedSocket connection_;
    std::atomic<bool> connected_{false};
};

}  // namespace quivan
