// Links for tests: a datagram sender and a stream link that record what was sent, and a
// transport whose receives hand out scripted datagrams.
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "host/connection/datagram_sender.h"
#include "host/connection/network.h"

namespace quivan {

// One recorded send. The bytes are a copy, so they stay valid after the sender reuses its buffer.
struct SentDatagram {
    Ipv4 address;
    std::vector<uint8_t> bytes;
};

// The lock lets a test read the record while another thread is still sending.
class RecordingDatagramSender : public DatagramSender {
public:
    int SendBytesTo(Ipv4 address, const uint8_t* bytes, int length) override {
        std::lock_guard lock(lock_);
        sent_.push_back({address, std::vector<uint8_t>(bytes, bytes + length)});
        // Reports the full length, so the code under test sees a complete send.
        return length;
    }
    // Returns a copy made under the lock; later sends do not show up in it.
    std::vector<SentDatagram> Sent() const {
        std::lock_guard lock(lock_);
        return sent_;
    }

private:
    mutable std::mutex lock_;
    std::vector<SentDatagram> sent_;
};

// A stream link (as the Bluetooth connection is) that records sends and names its peer.
class RecordingStreamLink : public CNetwork {
public:
    std::u16string peer_text = u"00:11:22:33:44:55";

    int Send(const uint8_t* bytes, int length, int* sent) override {
        Record(bytes, length);
        // The caller may pass null when it does not want the count.
        if (sent)
            *sent = length;
        return 0;
    }
    int SendBytes(const uint8_t* bytes, int length) override {
        Record(bytes, length);
        return length;
    }
    int SendOverlapped(const uint8_t*, int) override { return 0; }
    int WaitSendDone(int*) override { return 0; }
    // Fails at once instead of blocking, and leaves the sender address unwritten.
    int Receive(uint8_t*, int, int* received, Ipv4*) override {
        *received = -1;
        return -1;
    }
    void GetPeerText(char16_t* text, int capacity) override {
        CopyToTextBuffer(text, capacity, peer_text.data(), static_cast<int>(peer_text.size()));
    }
    void Shutdown() override {}
    int GetLocalText(char16_t*, int) override { return 1; }
    int Accept() override { return 0; }
    int GetLinkKind() override { return kLinkBluetooth; }

    std::vector<std::vector<uint8_t>> Sent() const {
        std::lock_guard lock(lock_);
        return sent_;
    }

private:
    // Send and SendBytes share this one record, so Sent keeps their common order.
    void Record(const uint8_t* bytes, int length) {
        std::lock_guard lock(lock_);
        sent_.emplace_back(bytes, bytes + length);
    }
    mutable std::mutex lock_;
    std::vector<std::vector<uint8_t>> sent_;
};

// A transport whose receives hand out scripted datagrams.
class ScriptedTransport : public PhoneLink {
public:
    // What one receive gives. A nonzero error makes the receive fail and its bytes are ignored;
    // empty bytes with error 0 make a receive that succeeds with count 0.
    struct Delivery {
        std::vector<uint8_t> bytes;
        Ipv4 sender = 0;
        int error = 0;
    };
    // Has no lock, so fill it before another thread starts receiving.
    std::deque<Delivery> script;

    int Send(const uint8_t*, int, int*) override { return 0; }
    int SendBytes(const uint8_t*, int length) override { return length; }
    int Receive(uint8_t* buffer, int capacity, int* received, Ipv4* sender) override {
        // Each receive uses up one entry, failed ones included, so a test must queue at least as
        // many entries as the code will ask for.
        Delivery next = script.front();
        script.pop_front();
        if (next.error != 0) {
            *received = -1;
            return next.error;
        }
        // Bytes beyond the capacity are lost, as the entry has already left the script.
        int count = std::min<int>(capacity, static_cast<int>(next.bytes.size()));
        // An empty vector may have a null data pointer, which memcpy must not be given.
        if (count > 0)
            std::memcpy(buffer, next.bytes.data(), static_cast<size_t>(count));
        *received = count;
        *sender = next.sender;
        return 0;
    }
    void Shutdown() override {}
    int GetLinkKind() override { return kLinkWifiDatagram; }
};

}  // namespace quivan
