// CWifiNetwork_UDP: the Wi-Fi datagram link. Every command of a Wi-Fi phone arrives on the
// receive socket; every answer leaves from the unbound send socket to the phone's reply port.
#pragma once

#include <atomic>
#include <mutex>

#include "base/socket.h"
#include "host/connection/datagram_sender.h"
#include "host/connection/network.h"
#include "platform/system.h"

namespace quivan {

struct UdpPorts {
    uint16_t listen = 28451;  // where the host receives commands
    uint16_t reply = 28451;   // where phones receive answers
};

class CWifiNetwork_UDP : public CNetwork, public DatagramSender {
public:
    static constexpr int kMaxDatagram = 1024;

    CWifiNetwork_UDP(SystemPort& system, UdpPorts ports);
    ~CWifiNetwork_UDP() override;

    // 0, or the error of binding the receive socket.
    int BindError() const { return bind_error_; }
    uint16_t ReplyPort() const { return ports_.reply; }

    int Send(const uint8_t* bytes, int length, int* sent) override;
    // One datagram to the reply address.
    int SendBytes(const uint8_t* bytes, int length) override;
    int SendOverlapped(const uint8_t* bytes, int length) override;
    int WaitSendDone(int* transferred) override;
    // One datagram of 1 to capacity bytes; datagrams that are empty or longer than capacity
    // are dropped with a log line and the receive goes on. After StopReceiving it fails.
    int Receive(uint8_t* buffer, int capacity, int* received, Ipv4* sender) override;
    void GetPeerText(char16_t* text, int capacity) override;
    void Shutdown() override;
    int GetLocalText(char16_t* text, int capacity) override;
    int Accept() override;
    int GetLinkKind() override;

    // Sets the reply address (its port stays the reply port).
    void SetReplyAddress(Ipv4 address);
    // One datagram to address at the reply port, leaving the reply address alone: answers go
    // to the sender of the packet they answer, whoever sent last.
    int SendBytesTo(Ipv4 address, const uint8_t* bytes, int length) override;
    // Wakes a receive in progress and makes every later receive fail.
    void StopReceiving();

private:
    SystemPort& system_;
    const UdpPorts ports_;
    Socket send_socket_;
    Socket receive_socket_;
    int bind_error_ = 0;
    std::mutex reply_lock_;
    Ipv4 reply_address_ = 0;
    std::atomic<bool> stopping_{false};
};

}  // namespace quivan
