/*
 * Parses the words of the video command, loads the file as an Annex B stream, opens a feature
 * connection and sends the stream through it at the pace of its pictures. Arguments are checked
 * first, then the file is read and parsed, and only then is the feature connection opened, so bad
 * input never gets that far. Chunks travel over the FeatureClient, while the rotation control and
 * its answer use the PhoneClient that the FeatureClient was built on.
 */
#include "tools/phone/video_command.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <random>
#include <thread>

#include "base/regular_file.h"
#include "protocol/feature_start.h"
#include "protocol/link_kind.h"
#include "protocol/reply_bytes.h"
#include "protocol/video_chunk.h"
#include "tools/phone/command_line.h"
#include "tools/phone/transfer_progress.h"

namespace quivan::phone {

namespace {

constexpr std::chrono::milliseconds kDefaultHold(2000);
constexpr std::chrono::milliseconds kAnswerWait(2000);

}  // namespace

const char kVideoCommandUsage[] =
    "  video FILE.h264 [--rotate 0|1|3] [--fps N] [--hold MS]\n"
    "                           show an H.264 (Annex B) file on the host, sent at its frame\n"
    "                           rate; --rotate turns it (0 upright, 1 +90, 3 -90 degrees)\n";

std::vector<uint8_t> MakeVideoRequest() {
    FeatureStart start;
    start.command = kCmdVideoFromPhone;
    start.link_kind = kLinkWifiStream;
    start.codec = kCodecH264;
    return SerializeFeatureStart(start);
}

std::vector<uint8_t> MakeVideoControl(uint8_t value) {
    return SerializeVideoControl(value);
}

// Chunk sizes come from a generator seeded with options.seed, so a fixed seed repeats the same
// cuts of the same stream.
bool SendVideoChunks(FeatureClient& client, const AnnexBStream& stream,
                     const VideoSendOptions& options) {
    // A rate announced by the stream wins here; a caller that wants options.frame_rate to apply
    // sets the stream's rate to 0 first. The result is a divisor below, so the fallback must be
    // above 0.
    const double rate = stream.frame_rate > 0 ? stream.frame_rate : options.frame_rate;
    std::mt19937 random(options.seed);
    const size_t average = stream.bytes.size() / std::max<size_t>(1, stream.picture_starts.size());
    const size_t largest = options.largest_chunk > 0 ? options.largest_chunk : 2 * average;
    // The clamp keeps the upper bound at 1 or more, as the distribution needs a range that is not
    // reversed. With 500000 bytes in 100 pictures the average is 5000, so the default sizes run
    // from 1 to 10000 bytes.
    std::uniform_int_distribution<size_t> size(1, std::clamp<size_t>(largest, 1, kVideoChunkLimit));
    const auto start = std::chrono::steady_clock::now();
    std::vector<uint8_t> chunk;
    for (size_t at = 0; at < stream.bytes.size();) {
        // The last chunk is cut to the bytes that remain. The length is at least 1, which keeps at
        // + length - 1 a valid byte position.
        const size_t length = std::min<size_t>(size(random), stream.bytes.size() - at);
        // The picture that the chunk's last byte belongs to.
        const auto after = std::upper_bound(stream.picture_starts.begin(),
                                            stream.picture_starts.end(), at + length - 1);
        // One before the first later start is the picture that holds the byte: with starts 0, 4000
        // and 9000 and a last byte at 4999, the search stops at index 2, so the picture is 1.
        // Bytes ahead of the first start would give -1, which is held at 0.
        const auto picture = std::max<std::ptrdiff_t>(0, after - stream.picture_starts.begin() - 1);
        // Due times count from the common start, not from the previous chunk, so slow sends do not
        // add up and a late chunk leaves at once. At 25 pictures per second, picture 50 is due
        // after 2 seconds.
        std::this_thread::sleep_until(
            start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(static_cast<double>(picture) / rate)));
        chunk.resize(kVideoChunkHeaderSize + length);
        const auto header = SerializeVideoChunkHeader(static_cast<uint32_t>(length));
        std::copy(header.begin(), header.end(), chunk.begin());
        std::copy_n(stream.bytes.begin() + static_cast<std::ptrdiff_t>(at), length,
                    chunk.begin() + kVideoChunkHeaderSize);
        if (!client.SendStream(chunk.data(), chunk.size()))
            return false;
        // Counts stream bytes without the chunk headers, so the value given to options.sent ends
        // exactly at the stream's size.
        at += length;
        if (options.sent)
            options.sent(at);
    }
    return true;
}

// Accepts only a message that is exactly the one byte kReplyVideoControl. Other messages are
// dropped and the wait goes on until the deadline.
bool SendVideoControl(PhoneClient& phone, uint8_t value, std::chrono::milliseconds timeout) {
    phone.Drain();
    if (!phone.Send(MakeVideoControl(value)))
        return false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Recomputed on each pass so that unrelated messages do not extend the wait: with a
        // timeout of 2000 ms and one such message after 500 ms, the next Receive gets about 1500.
        // The cast truncates, so less than a millisecond left ends the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        auto answer = phone.Receive(left);
        if (answer && answer->bytes == std::vector<uint8_t>{kReplyVideoControl})
            return true;
    }
}

int RunVideoCommand(PhoneClient& phone, const std::vector<std::string>& words) {
    if (words.empty() || words[0].rfind("--", 0) == 0)
        return UsageError("video needs a file");
    // -1 means that no --rotate was given; 0 is a real control value and is sent like the others.
    int rotate = -1;
    VideoSendOptions options;
    std::chrono::milliseconds hold = kDefaultHold;
    bool fps_given = false;
    // Options are read as name and value pairs, hence the step of 2. When an option is repeated,
    // the last value counts.
    for (size_t w = 1; w < words.size(); w += 2) {
        if (words[w].rfind("--", 0) != 0)
            return UsageError("video takes one file");
        if (w + 1 >= words.size())
            return UsageError("missing value after " + words[w]);
        const std::string& value = words[w + 1];
        if (words[w] == "--rotate") {
            if (value != "0" && value != "1" && value != "3")
                return UsageError("--rotate takes 0, 1 or 3");
            rotate = std::atoi(value.c_str());
        } else if (words[w] == "--fps") {
            char* end = nullptr;
            options.frame_rate = std::strtod(value.c_str(), &end);
            fps_given = true;
            // The range test is negated so that NaN, which strtod accepts as text, fails it too.
            // An empty value needs its own test because *end is then also the terminator; the end
            // test refuses text such as "25x".
            if (value.empty() || *end != '\0' ||
                !(options.frame_rate > 0 && options.frame_rate <= 1000))
                return UsageError("--fps takes a rate above 0 and up to 1000");
        } else if (words[w] == "--hold") {
            auto milliseconds = ParseWholeNumber(value, 0, 3600000);
            if (!milliseconds) {
                return UsageError(
                    "--hold needs a whole number of milliseconds from 0 to 3600000, not \"" +
                    value + "\"");
            }
            hold = std::chrono::milliseconds(*milliseconds);
        } else {
            return UsageError("unknown option " + words[w]);
        }
    }
    std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(words[0]);
    if (!bytes) {
        std::fprintf(stderr, "quivan-phone: cannot read %s\n", words[0].c_str());
        return 1;
    }
    auto stream = ReadAnnexBStream(std::move(*bytes));
    if (!stream) {
        std::fprintf(stderr, "quivan-phone: %s holds no H.264 picture\n", words[0].c_str());
        return 1;
    }
    // A command-line --fps wins over the stream's own rate.
    if (fps_given)
        stream->frame_rate = 0;
    options.seed = std::random_device()();

    FeatureClient client(phone);
    std::string error;
    if (!client.Open(&error, MakeVideoRequest())) {
        std::fprintf(stderr, "quivan-phone: %s\n", error.c_str());
        return 1;
    }
    std::printf("sending %zu pictures (%zu bytes) at %.3g pictures/s\n",
                stream->picture_starts.size(), stream->bytes.size(),
                stream->frame_rate > 0 ? stream->frame_rate : options.frame_rate);
    std::fflush(stdout);
    TransferProgress progress(stream->bytes.size());
    options.sent = [&progress](uint64_t sent) { progress.Update(sent); };
    const bool sent = SendVideoChunks(client, *stream, options);
    progress.Finish();
    if (!sent) {
        std::fprintf(stderr, "quivan-phone: the host closed the video connection\n");
        return 1;
    }
    int result = 0;
    // The control goes out after the whole stream, while the feature connection is still open. A
    // missing answer only sets the exit code; the hold and the close still follow.
    if (rotate >= 0) {
        if (SendVideoControl(phone, static_cast<uint8_t>(rotate), kAnswerWait)) {
            std::printf("control %d: answer 7f\n", rotate);
        } else {
            std::fprintf(stderr, "quivan-phone: no answer to control %d (no video shown?)\n",
                         rotate);
            result = 1;
        }
    }
    std::this_thread::sleep_for(hold);
    client.Close();
    return result;
}

}  // namespace quivan::phone
