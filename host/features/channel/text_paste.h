// The text paste of the back channel (command 7): a text longer than one packet arrives in
// chunks of up to 1017 bytes, all announcing the same total, and is pasted once, after the
// last. One accumulation serves the whole host.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "protocol/back_channel.h"
#include "protocol/command_packet.h"

namespace quivan {

class TextPaste {
public:
    // Takes one command 7 packet; the text to paste once it is complete. A packet whose
    // total L (bytes 1-4) is below 2, or one that does not continue the text being
    // accumulated (another total), is dropped and the accumulation starts over.
    std::optional<std::u16string> Take(const CommandPacket& packet);

    // Bytes gathered so far (0 when no text is being accumulated).
    size_t Accumulated() const;

private:
    mutable std::mutex lock_;
    bool accumulating_ = false;
    uint32_t total_ = 0;  // T, the text's byte count
    std::vector<uint8_t> buffer_;
};

}  // namespace quivan
