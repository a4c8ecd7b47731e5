// quivan-phone's screen command: asks the host for its screen (command 19 on the feature
// connection), restores the pictures it sends and writes each as a PNG file, optionally
// touching the screen once the first picture came:
//   screen [--codec lzo|h264] [--size WxH] [--rate R] [--seconds S] --out DIR
//          [--touch X,Y] [--h264-file FILE]
// words are the arguments after "screen". The phone must have been admitted. The exit code:
// 0 when pictures were written, 1 when none came or the stream failed, 2 for wrong arguments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/touch.h"
#include "tools/phone/phone_client.h"

namespace quivan::phone {

// Usage lines of the screen command, for quivan-phone's help.
extern const char kScreenCommandUsage[];

int RunScreenCommand(PhoneClient& phone, const std::vector<std::string>& words);

// The touch contact flags a phone sends.
inline constexpr uint32_t kContactDown =
    kPointerFlagDown | kPointerFlagInRange | kPointerFlagInContact;
inline constexpr uint32_t kContactUpdate =
    kPointerFlagUpdate | kPointerFlagInRange | kPointerFlagInContact;
inline constexpr uint32_t kContactUp = kPointerFlagUp;

// Command 19 with link kind 3: codec 0 for the tile-difference stream, 1 for H.264; the rate
// is frames per second, or bits per second with H.264.
std::vector<uint8_t> MakeScreenRequest(uint8_t codec, uint32_t width, uint32_t height,
                                       uint32_t rate);
// Command 20 (touch on the datagram link) with one contact at x, y (fractions of the screen).
std::vector<uint8_t> MakeTouchCommand(float x, float y, uint32_t flags, uint32_t pointer_id = 0);

}  // namespace quivan::phone
