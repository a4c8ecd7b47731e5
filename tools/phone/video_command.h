// The phone's video to the host: quivan-phone video FILE.h264 [--rotate 0|1|3] [--fps N]
// [--hold MS] asks for the video feature (command 21 with a codec), connects the feature
// connection and sends the Annex B file as length-prefixed chunks of random sizes, paced at
// the file's frame rate; --rotate then turns the host's picture (command 22) and waits for
// its answer 0x7F; the connection stays open --hold milliseconds (default 2000) so that the
// last picture can be seen, then closes, which ends the host's renderer.
// The exit code: 0 done, 1 failed, 2 wrong arguments.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/phone/annexb_stream.h"
#include "tools/phone/feature_client.h"
#include "tools/phone/phone_client.h"

namespace quivan::phone {

extern const char kVideoCommandUsage[];

int RunVideoCommand(PhoneClient& phone, const std::vector<std::string>& words);

struct VideoSendOptions {
    double frame_rate = 25;  // pictures per second when the stream announces none
    // 0: twice the stream's average picture, so that chunks cut pictures and hold several.
    uint32_t largest_chunk = 0;
    uint32_t seed = 1;
    // When given, hears the stream's bytes sent so far after each chunk.
    std::function<void(uint64_t)> sent;
};

// Command 21 on the stream link with a non-zero codec byte.
std::vector<uint8_t> MakeVideoRequest();
// Command 22 with its control value.
std::vector<uint8_t> MakeVideoControl(uint8_t value);

// Sends the whole stream as chunks of 1 to largest_chunk bytes (at most 1024000); a chunk leaves
// once the time of the last picture it reaches into has come (picture k at k / frame rate after the
// start). False when the connection failed.
bool SendVideoChunks(FeatureClient& client, const AnnexBStream& stream,
                     const VideoSendOptions& options);

// Sends command 22 and waits for the host's 0x7F; false when it did not come.
bool SendVideoControl(PhoneClient& phone, uint8_t value, std::chrono::milliseconds timeout);

}  // namespace quivan::phone
