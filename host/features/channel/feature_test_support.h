// Test doubles for the features: an input sink that records what it was asked, a link that
// records sends (and can fail them), and builders of back-channel packets.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "host/connection/phone_link.h"
#include "host/features/channel/feature_input_sink.h"
#include "protocol/command_packet.h"
#include "protocol/link_kind.h"

namespace quivan {

// The calls may come from a channel's thread, so each takes lock_. The mutex is public because a
// test that reads a record while a channel runs must hold it too.
class RecordingInputSink : public FeatureInputSink {
public:
    void TypeCharacter(uint8_t character) override {
        std::lock_guard lock(lock_);
        typed += static_cast<char>(character);
    }
    void KeyboardReport(const std::array<uint8_t, 8>& report) override {
        std::lock_guard lock(lock_);
        reports.push_back(report);
    }
    // Copies the records, so they stay readable after the caller's buffer is gone. Each call adds
    // one entry of count * kContactRecordSize bytes.
    void Touch(const uint8_t* records, int count) override {
        std::lock_guard lock(lock_);
        touches.emplace_back(records, records + count * kContactRecordSize);
    }
    void PasteText(std::u16string_view text) override {
        std::lock_guard lock(lock_);
        pasted.emplace_back(text);
    }

    std::mutex lock_;
    std::string typed;
    std::vector<std::array<uint8_t, 8>> reports;
    std::vector<std::vector<uint8_t>> touches;  // the records of each touch
    std::vector<std::u16string> pasted;
};

// Records every send; sends from number fail_from on (counted from 0) fail with -1.
class RecordingLink : public PhoneLink {
public:
    int fail_from = -1;

    // Splits the result of SendBytes into a status, 0 or -1, and a byte count that is 0 on
    // failure. The caller may pass null for sent.
    int Send(const uint8_t* bytes, int length, int* sent) override {
        int result = SendBytes(bytes, length);
        if (sent)
            *sent = result < 0 ? 0 : result;
        return result < 0 ? -1 : 0;
    }
    int SendBytes(const uint8_t* bytes, int length) override {
        std::lock_guard lock(lock_);
        // A negative fail_from turns failing off. With 2, two sends are recorded and the third
        // fails; failed sends are not added to sends, so its size stays 2 and every later send
        // fails as well.
        if (fail_from >= 0 && static_cast<int>(sends.size()) >= fail_from) {
            ++failed;
            return -1;
        }
        sends.emplace_back(bytes, bytes + length);
        return length;
    }
    // Fails at once and leaves the sender address unwritten; this double only serves the sending
    // side.
    int Receive(uint8_t*, int, int* received, Ipv4*) override {
        *received = -1;
        return -1;
    }
    void Shutdown() override {}
    int GetLinkKind() override { return kLinkWifiStream; }

    // Every byte sent, in order.
    std::vector<uint8_t> Bytes() const {
        std::lock_guard lock(lock_);
        std::vector<uint8_t> all;
        for (const auto& send : sends)
            all.insert(all.end(), send.begin(), send.end());
        return all;
    }

    // Mutable so that the const Bytes can lock it.
    mutable std::mutex lock_;
    std::vector<std::vector<uint8_t>> sends;
    int failed = 0;
};

// Input longer than CommandPacket::kSize is cut, and length is the number of bytes really copied.
// The default sender 0 stands for the phone on the main link.
inline CommandPacket MakePacket(const std::vector<uint8_t>& bytes, Ipv4 sender = 0) {
    CommandPacket packet;
    std::copy_n(bytes.begin(), std::min<size_t>(bytes.size(), CommandPacket::kSize),
                packet.bytes.begin());
    packet.length = static_cast<int>(std::min<size_t>(bytes.size(), CommandPacket::kSize));
    packet.sender = sender;
    return packet;
}

// Writes each UTF-16 unit low byte first, whatever the byte order of the machine: u'A' becomes
// 0x41 0x00. The terminator is one zero unit, two bytes.
inline void AppendUnits(std::vector<uint8_t>& bytes, std::u16string_view text, bool terminate) {
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    if (terminate)
        bytes.insert(bytes.end(), {0, 0});
}

// List: bytes 1-4 unread, a placeholder unit at 5-6, the path from 7.
inline std::vector<uint8_t> ListRequest(std::u16string_view path, char16_t placeholder = u'*') {
    // Byte 0 is the list code, 0. The path "/a" gives 13 bytes: 5 zeros, 2 for the placeholder, 4
    // for the path and 2 for the terminator.
    std::vector<uint8_t> bytes = {0, 0, 0, 0, 0};
    AppendUnits(bytes, std::u16string(1, placeholder), false);
    AppendUnits(bytes, path, true);
    return bytes;
}

// Fetch (1) and delete (2): the path from byte 3.
inline std::vector<uint8_t> PathRequest(uint8_t command, std::u16string_view path) {
    std::vector<uint8_t> bytes = {command, 0, 0};
    AppendUnits(bytes, path, true);
    return bytes;
}

// The old path starts at byte 3 and ends with a zero unit; one placeholder unit stands between it
// and the new path. Renaming "a" to "b" puts a at 3, its terminator at 5, the placeholder at 7, b
// at 9 and the last terminator at 11.
inline std::vector<uint8_t> RenameRequest(std::u16string_view from, std::u16string_view to,
                                          char16_t placeholder = u'*') {
    std::vector<uint8_t> bytes = {5, 0, 0};
    AppendUnits(bytes, from, true);
    AppendUnits(bytes, std::u16string(1, placeholder), false);
    AppendUnits(bytes, to, true);
    return bytes;
}

// Text paste: the total L = text bytes + 2 at 1-4, the chunk from byte 7.
inline std::vector<uint8_t> PasteChunk(uint32_t total, const uint8_t* chunk, size_t size) {
    // The total is passed apart from the chunk's size, so a chunk can be shorter than the text it
    // belongs to. Four text bytes make a total of 6, written big-endian as 0, 0, 0, 6. Bytes 5 and
    // 6 stay zero.
    std::vector<uint8_t> bytes(7, 0);
    bytes[0] = 7;
    WriteBE32(bytes.data() + 1, total);
    bytes.insert(bytes.end(), chunk, chunk + size);
    return bytes;
}

}  // namespace quivan
