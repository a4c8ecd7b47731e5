/*
 * Runs the feature connection from listening to teardown. The constructor opens the listener,
 * Accept blocks until a peer arrives and admits or refuses it, and the send and receive calls then
 * use the attached socket. StopLink ends blocked calls from another thread but leaves closing to
 * the destructor. The connected flag is never cleared, so one object serves a single phone and the
 * next phone needs a new object.
 */
#include "host/connection/wifi_network_tcp.h"

#include "base/log.h"

namespace quivan {

namespace {
constexpr int kBacklog = 1;
}  // namespace

CWifiNetwork_TCP::CWifiNetwork_TCP(uint16_t port, AdmissionCheck is_admitted)
    : is_admitted_(std::move(is_admitted)) {
    StartSocketLibrary();
    listener_ = Socket::Tcp();
    // A listener rebuilt for the next phone binds while old connections sit in TIME_WAIT.
    listener_.SetReuseAddress();
    // Listen is tried only after a successful bind, so the stored error is that of the first step
    // that failed.
    listen_error_ = listener_.Bind(0, port);
    if (listen_error_ == 0)
        listen_error_ = listener_.Listen(kBacklog);
    if (listen_error_ != 0)
        Log("tcp: cannot listen on port %u (error %d)", port, listen_error_);
}

CWifiNetwork_TCP::~CWifiNetwork_TCP() {
    StopLink();
    connection_.Close();
    listener_.Close();
}

int CWifiNetwork_TCP::Send(const uint8_t* bytes, int length, int* sent) {
    int result = SendBytes(bytes, length);
    if (sent)
        *sent = result < 0 ? 0 : result;
    return result < 0 ? -1 : 0;
}

int CWifiNetwork_TCP::SendBytes(const uint8_t* bytes, int length) {
    if (length < 0)
        return -1;
    return connection_.Send(bytes, static_cast<size_t>(length));
}

int CWifiNetwork_TCP::SendOverlapped(const uint8_t* bytes, int length) {
    int result = SendBytes(bytes, length);
    // Kept for WaitSendDone, which takes it and leaves 0. After a 5-byte send the first wait
    // reports 5 and a second one reports 0 bytes, also as success.
    overlapped_result_.store(result);
    return result < 0 ? -1 : 0;
}

int CWifiNetwork_TCP::WaitSendDone(int* transferred) {
    int result = overlapped_result_.exchange(0);
    if (transferred)
        *transferred = result < 0 ? 0 : result;
    return result < 0 ? -1 : 0;
}

int CWifiNetwork_TCP::Receive(uint8_t* buffer, int capacity, int* received, Ipv4* sender) {
    if (sender)
        *sender = 0;
    int error = 0;
    int count =
        connection_.Receive(buffer, static_cast<size_t>(capacity < 0 ? 0 : capacity), &error);
    if (count < 0) {
        *received = -1;
        return error != 0 ? error : -1;
    }
    *received = count;
    return 0;
}

void CWifiNetwork_TCP::GetPeerText(char16_t*, int) {}

void CWifiNetwork_TCP::Shutdown() {}

int CWifiNetwork_TCP::GetLocalText(char16_t*, int) {
    return 1;
}

int CWifiNetwork_TCP::Accept() {
    Ipv4 peer = 0;
    uint16_t peer_port = 0;
    // Waits without the lock; otherwise StopLink could not get in to wake it.
    Socket accepted = listener_.Accept(&peer, &peer_port);
    if (!accepted.IsOpen())
        return 2;
    std::lock_guard lock(state_lock_);
    // A peer may arrive just as the link stops. Checking under the lock keeps a socket from being
    // attached after StopLink has shut the connection down.
    if (stopped_)
        return 2;
    // An empty check refuses everyone. It runs with the lock held, so it must not call Accept or
    // StopLink on this object.
    if (!is_admitted_ || !is_admitted_(peer)) {
        Log("tcp: %s:%u refused: not an admitted phone", FormatIpv4(peer).c_str(), peer_port);
        return 1;
    }
    if (connected_.load()) {
        Log("tcp: %s:%u refused: a phone is connected already", FormatIpv4(peer).c_str(),
            peer_port);
        return 1;
    }
    connection_.Attach(std::move(accepted));
    connected_.store(true);
    Log("tcp: feature connection from %s:%u", FormatIpv4(peer).c_str(), peer_port);
    return 0;
}

int CWifiNetwork_TCP::GetLinkKind() {
    return kLinkWifiStream;
}

void CWifiNetwork_TCP::StopLink() {
    std::lock_guard lock(state_lock_);
    stopped_ = true;
    connection_.Shutdown();
    listener_.Shutdown();
}

}  // namespace quivan
