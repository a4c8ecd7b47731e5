// CWifiNetwork_TCP: the feature connection of a Wi-Fi phone. One listener on the feature
// port and at most one accepted connection, from an admitted sender only; every packet of
// the back channel is one receive of up to 1024 bytes (no framing on the stream).
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "base/socket.h"
#include "host/connection/guarded_socket.h"
#include "host/connection/network.h"

namespace quivan {

class CWifiNetwork_TCP : public CNetwork {
public:
    // Whether an IPv4 address was admitted (sent the admission result 6).
    using AdmissionCheck = std::function<bool(Ipv4 address)>;

    // Listens on port (all addresses, backlog 1, address reuse on). A failed bind or listen
    // shows as a failed Accept.
    CWifiNetwork_TCP(uint16_t port, AdmissionCheck is_admitted);
    // Closes the connection and the listener; no thread may use the object any more.
    ~CWifiNetwork_TCP() override;

    // 0 or -1.
    int Send(const uint8_t* bytes, int length, int* sent) override;
    // The byte count or -1.
    int SendBytes(const uint8_t* bytes, int length) override;
    // A blocking send whose result WaitSendDone hands out.
    int SendOverlapped(const uint8_t* bytes, int length) override;
    int WaitSendDone(int* transferred) override;
    // One receive of at most capacity bytes; 0 or the error code. 0 bytes: the phone closed.
    int Receive(uint8_t* buffer, int capacity, int* received, Ipv4* sender) override;
    void GetPeerText(char16_t* text, int capacity) override;
    void Shutdown() override;
    int GetLocalText(char16_t* text, int capacity) override;
    // 0: a phone connected; 1: a connection was refused (not admitted, or a phone is
    // connected already) and closed; 2: the listener failed or was stopped.
    int Accept() override;
    int GetLinkKind() override;

    // Wakes a pending accept, receive or send, and makes every later one fail. The sockets
    // stay open until destruction, so no descriptor is reused under a thread.
    void StopLink();

    bool IsConnected() const { return connected_.load(); }
    // The port listened on (useful when constructed with port 0).
    uint16_t Port() const { return listener_.LocalPort(); }
    // 0, or the error of binding or listening.
    int ListenError() const { return listen_error_; }

private:
    AdmissionCheck is_admitted_;
    Socket listener_;
    GuardedSocket connection_;
    int listen_error_ = 0;
    std::mutex state_lock_;  // orders Accept's attach against StopLink
    bool stopped_ = false;
    std::atomic<bool> connected_{false};
    std::atomic<int> overlapped_result_{0};
};

}  // namespace quivan
