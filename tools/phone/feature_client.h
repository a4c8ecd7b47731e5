// The phone's side of a feature connection: asks the host for a feature on the datagram
// link, connects to the feature port (the command port + 1) once the host answers 0x04,
// and speaks the back channel on that stream: the file browser's requests and text paste.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/socket.h"
#include "protocol/command_codes.h"
#include "protocol/listing_record.h"
#include "tools/phone/phone_client.h"

namespace quivan::phone {

// One record of a listing, as the host sent it.
using quivan::ListingEntry;

struct FetchResult {
    uint64_t announced = 0;  // the size the host announced
    uint64_t received = 0;   // the bytes that came
    bool ended = false;      // short of the size, the host ended the stream (no failure)
};

class FeatureClient {
public:
    explicit FeatureClient(PhoneClient& phone,
                           std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // Sends the start request (command 12, 19, 21 or 23 with link kind 3), waits for 0x04,
    // then connects from the phone's own address; false with a reason.
    bool Open(std::string* error, uint8_t command = kCmdFileBrowser);
    // As Open, with the whole start request given (the screen stream's carries its settings).
    bool Open(std::string* error, const std::vector<uint8_t>& request);
    bool IsOpen() const { return stream_.IsOpen(); }
    // Closes the feature connection: the host ends the channel.
    void Close();

    // Command 0: the records, or nothing when the answer did not come whole.
    std::optional<std::vector<ListingEntry>> List(std::u16string_view path);
    // Command 1: the content goes to write (false from it stops the fetch); announced, when
    // given, hears the size before the content comes.
    std::optional<FetchResult> Fetch(std::u16string_view path,
                                     const std::function<bool(const uint8_t*, size_t)>& write,
                                     const std::function<void(uint64_t)>& announced = {});
    // Commands 2 and 5: true when the host answered 3 (done), false for 4.
    std::optional<bool> Delete(std::u16string_view path);
    std::optional<bool> Rename(std::u16string_view from, std::u16string_view to);
    // Command 7: the text in chunks of 1017 bytes, paced so that the host receives each
    // chunk as a packet of its own.
    bool PasteText(std::u16string_view text);

    // One back-channel packet in one piece (at most 1024 bytes).
    bool SendPacket(const std::vector<uint8_t>& packet);
    // Bytes of a stream feature (the video's chunks), all of them, as one send.
    bool SendStream(const uint8_t* bytes, size_t count);
    // Exactly count bytes, or false when the stream ended or timed out.
    bool ReceiveExactly(uint8_t* buffer, size_t count);
    // True when bytes (or the end of the stream) wait to be received within the time.
    bool WaitReadable(std::chrono::milliseconds timeout);

private:
    std::optional<bool> AskStatus(const std::vector<uint8_t>& request);

    PhoneClient& phone_;
    std::chrono::milliseconds timeout_;
    Socket stream_;
};

// Packets of the feature connection, as a phone builds them.
// The start request of a feature on the stream link (link kind 3): 16 bytes.
std::vector<uint8_t> MakeFeatureRequest(uint8_t command);
// Command 0: list a folder (a lone backslash lists the drives); the path in UTF-16LE.
std::vector<uint8_t> MakeListRequest(std::u16string_view path);
// Command 1: fetch a file.
std::vector<uint8_t> MakeFetchRequest(std::u16string_view path);
// Command 2: delete a file or a folder with everything in it.
std::vector<uint8_t> MakeDeleteRequest(std::u16string_view path);
// Command 5: rename (move) from one path to another.
std::vector<uint8_t> MakeRenameRequest(std::u16string_view from, std::u16string_view to);
// Command 7: a text for the clipboard in chunks, each with the total length announced.
std::vector<std::vector<uint8_t>> MakePasteChunks(std::u16string_view text);

}  // namespace quivan::phone
