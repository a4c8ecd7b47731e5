/*
 * Carries a link's traffic over a stream socket that was accepted elsewhere and handed in through
 * Attach. One lock orders Attach, Disconnect and GetPeerText; sends and receives do not take it,
 * so a blocked receive cannot hold up Disconnect.
 */
#include "host/connection/stream_socket_link.h"

namespace quivan {

bool StreamSocketLink::Attach(Socket connection, std::u16string peer_text) {
    std::lock_guard lock(state_lock_);
    if (connected_.load())
        return false;
    connection_.Attach(std::move(connection));
    peer_text_ = std::move(peer_text);
    // Set last, so IsConnected, which takes no lock, turns true only once the socket and peer text
    // are in place.
    connected_.store(true);
    return true;
}

int StreamSocketLink::Send(const uint8_t* bytes, int length, int* sent) {
    int result = SendBytes(bytes, length);
    if (sent)
        *sent = result < 0 ? 0 : result;
    return result < 0 ? -1 : 0;
}

int StreamSocketLink::SendBytes(const uint8_t* bytes, int length) {
    if (length < 0)
        return -1;
    return connection_.Send(bytes, static_cast<size_t>(length));
}

int StreamSocketLink::SendOverlapped(const uint8_t*, int) {
    return 0;
}

int StreamSocketLink::WaitSendDone(int*) {
    return 0;
}

// A result of 0 bytes returns 0 like data does, so the caller must look at received, which may not
// be null. A failure without an error code becomes -1, never success.
int StreamSocketLink::Receive(uint8_t* buffer, int capacity, int* received, Ipv4* sender) {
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

void StreamSocketLink::GetPeerText(char16_t* text, int capacity) {
    std::lock_guard lock(state_lock_);
    CopyToTextBuffer(text, capacity, peer_text_.data(), static_cast<int>(peer_text_.size()));
}

void StreamSocketLink::Shutdown() {}

int StreamSocketLink::GetLocalText(char16_t*, int) {
    return 1;
}

int StreamSocketLink::Accept() {
    return 2;
}

int StreamSocketLink::GetLinkKind() {
    return link_kind_;
}

bool StreamSocketLink::Disconnect() {
    std::lock_guard lock(state_lock_);
    // The exchange lets just one of several callers see true for a connection.
    const bool was_connected = connected_.exchange(false);
    connection_.Shutdown();
    connection_.Close();
    return was_connected;
}

}  // namespace quivan
