/*
 * Carries one screen viewing from the argument words to the exit code. RunScreenCommand parses the
 * words into Options, then a ScreenSession requests the stream and reads frames until the time is
 * up or one fails. Tile frames pass through TileStreamDecoder and H.264 access units through
 * H264StreamDecoder; both paths end in Write, which numbers the PNG files and sends the optional
 * touch. The session's counters feed the closing summary and the exit code.
 */
#include "tools/phone/screen_command.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "base/png_writer.h"
#include "protocol/feature_start.h"
#include "protocol/link_kind.h"
#include "protocol/touch.h"
#include "tools/phone/command_line.h"
#include "tools/phone/feature_client.h"
#include "tools/phone/screen_decoder.h"

namespace quivan::phone {

// The defaults quoted here are set elsewhere, size and seconds in Options and the two rates in
// ScreenSession::Run, so a change there must be repeated in this text.
const char kScreenCommandUsage[] =
    "screen command (the phone must have been admitted):\n"
    "  screen [--codec lzo|h264] [--size WxH] [--rate R] [--seconds S] --out DIR\n"
    "         [--touch X,Y] [--h264-file FILE]\n"
    "                           show the host's screen: every picture it streams for S seconds\n"
    "                           (default 5) is written to DIR as a PNG file; the rate is frames\n"
    "                           per second with lzo (default 10), bits per second with h264\n"
    "                           (default 2000000); the size defaults to 640x480. --touch\n"
    "                           touches X,Y (fractions of the screen) after the first picture;\n"
    "                           --h264-file keeps the H.264 stream as it came\n";

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kPoll(200);

// An empty out means the option was not given, which ParseOptions refuses; an empty h264_file
// means that no copy of the stream is kept.
struct Options {
    uint8_t codec = kCodecTileDifference;
    uint32_t width = 640;
    uint32_t height = 480;
    // Stays unset until Run, because the default depends on the codec.
    std::optional<uint32_t> rate;
    int seconds = 5;
    std::filesystem::path out;
    std::optional<std::pair<float, float>> touch;
    std::filesystem::path h264_file;
};

// Digits only: a sign, a space or an empty text gives nullopt. Ten digits cannot overflow
// strtoull, and the comparison with UINT32_MAX settles the rest: 4294967295 passes, 4294967296
// does not.
std::optional<uint32_t> ParseNumber(const std::string& text) {
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (value > UINT32_MAX)
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

std::optional<float> ParseFraction(const std::string& text) {
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // strtof leaves end at the first character it did not use, so "0.5x" is refused. The range
    // test is negated because NaN fails both comparisons and must be refused too.
    if (text.empty() || *end != '\0' || !(value >= 0.0f && value <= 1.0f))
        return std::nullopt;
    return value;
}

// Options or the exit code of a usage error.
std::optional<Options> ParseOptions(const std::vector<std::string>& words, int* usage_code) {
    Options options;
    auto fail = [&](const std::string& problem) -> std::optional<Options> {
        *usage_code = UsageError(problem);
        return std::nullopt;
    };
    // Words are taken in pairs of option and value; a repeated option overwrites the earlier
    // value.
    for (size_t w = 0; w < words.size(); w += 2) {
        const std::string& option = words[w];
        if (w + 1 >= words.size())
            return fail("missing value after " + option);
        const std::string& value = words[w + 1];
        if (option == "--codec") {
            if (value != "lzo" && value != "h264")
                return fail("--codec is lzo or h264");
            options.codec = value == "h264" ? kCodecH264 : kCodecTileDifference;
        } else if (option == "--size") {
            // For 640x480, x is 3 and the parts are 640 and 480. Without an x, height stays empty
            // and the check below refuses the value.
            const size_t x = value.find('x');
            auto width = ParseNumber(value.substr(0, x));
            auto height = x == std::string::npos ? std::nullopt : ParseNumber(value.substr(x + 1));
            if (!width || !height || *width < 1 || *height < 1)
                return fail("--size needs WIDTHxHEIGHT, e.g. 640x480");
            options.width = *width;
            options.height = *height;
        } else if (option == "--rate") {
            options.rate = ParseNumber(value);
            if (!options.rate)
                return fail("--rate needs a whole number");
        } else if (option == "--seconds") {
            auto seconds = ParseNumber(value);
            if (!seconds || *seconds < 1 || *seconds > 86400)
                return fail("--seconds needs 1 to 86400");
            options.seconds = static_cast<int>(*seconds);
        } else if (option == "--out") {
            options.out = value;
        } else if (option == "--touch") {
            const size_t comma = value.find(',');
            auto x = ParseFraction(value.substr(0, comma));
            auto y =
                comma == std::string::npos ? std::nullopt : ParseFraction(value.substr(comma + 1));
            if (!x || !y)
                return fail("--touch needs X,Y, each from 0 to 1");
            options.touch = std::make_pair(*x, *y);
        } else if (option == "--h264-file") {
            options.h264_file = value;
        } else {
            return fail("unknown option " + option);
        }
    }
    // These checks wait until after the loop so that the options may come in any order.
    if (options.out.empty())
        return fail("screen needs --out DIR");
    if (!options.h264_file.empty() && options.codec == kCodecTileDifference)
        return fail("--h264-file goes with --codec h264");
    return options;
}

// Receives the stream and writes its pictures.
class ScreenSession {
public:
    // Keeps references to phone and options, so both must outlive the session.
    ScreenSession(PhoneClient& phone, const Options& options)
        : phone_(phone), options_(options), client_(phone) {}

    // Returns the exit code. Folder, stream file and decoder are set up before the host is asked,
    // so that a local problem ends the command without starting a stream.
    int Run() {
        std::error_code error_code;
        std::filesystem::create_directories(options_.out, error_code);
        if (!std::filesystem::is_directory(options_.out))
            return Fail("cannot make the folder " + options_.out.string());
        if (!options_.h264_file.empty()) {
            raw_.open(options_.h264_file, std::ios::binary | std::ios::trunc);
            if (!raw_)
                return Fail("cannot write " + options_.h264_file.string());
        }
        std::string error;
        if (options_.codec != kCodecTileDifference && !h264_.Open(&error))
            return Fail(error);
        const uint32_t rate =
            options_.rate.value_or(options_.codec == kCodecTileDifference ? 10 : 2000000);
        if (!client_.Open(&error,
                          MakeScreenRequest(options_.codec, options_.width, options_.height, rate)))
            return Fail(error);

        // The clock starts once the client is open, so connecting does not use up the requested
        // seconds.
        const Clock::time_point start = Clock::now();
        const Clock::time_point deadline = start + std::chrono::seconds(options_.seconds);
        bool failed = false;
        // The deadline is tested between frames, not inside one, so a frame being read when time
        // runs out is still handled.
        while (!failed && Clock::now() < deadline) {
            // With 1000 ms left the wait is 200 ms, with 50 ms left it is 50 ms, so that a quiet
            // stream still ends on time.
            const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
            if (!client_.WaitReadable(std::min(left, kPoll)))
                continue;
            failed = options_.codec == kCodecTileDifference ? !ReadTileFrame() : !ReadH264Frame();
        }
        // The decoder may still hold pictures when the time is up. They are written before the
        // counts are printed; after a failed stream they are dropped.
        if (!failed && options_.codec != kCodecTileDifference) {
            if (!h264_.Flush([this](const RgbPicture& picture) { Write(picture); }, &error))
                failed = !Stop(error);
        }
        client_.Close();
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("%d frames, %llu bytes in %.1f s; %d pictures of %d x %d written to %s\n",
                    frames_, static_cast<unsigned long long>(bytes_), took, pictures_, width_,
                    height_, options_.out.string().c_str());
        if (h264_.DamagedPictures() > 0)
            std::printf("%d pictures came out damaged\n", h264_.DamagedPictures());
        // A failed stream gives 1 even when pictures were written before the failure.
        if (failed)
            return 1;
        if (pictures_ == 0) {
            std::fprintf(stderr,
                         "quivan-phone: no picture came (an unchanged black screen sends none)\n");
            return 1;
        }
        return 0;
    }

private:
    int Fail(const std::string& why) {
        std::fprintf(stderr, "quivan-phone: %s\n", why.c_str());
        return 1;
    }
    // For the frame readers: says why the stream stops, and stops it.
    bool Stop(const std::string& why) {
        Fail(why);
        return false;
    }

    bool ReadTileFrame() {
        uint8_t header_bytes[kTileFrameHeaderSize];
        if (!client_.ReceiveExactly(header_bytes, sizeof header_bytes))
            return Stop("the host ended the stream");
        const TileFrameHeader header = ParseTileFrameHeader(header_bytes);
        std::string error;
        // Must come before the resize: body_length comes from the host, and this check bounds the
        // memory it can ask for. For 640 x 480 the limit is 979335 bytes.
        if (!TileStreamDecoder::HeaderAccepted(header, &error))
            return Stop(error);
        body_.resize(header.body_length);
        if (!client_.ReceiveExactly(body_.data(), body_.size()))
            return Stop("the host ended the stream inside a frame");
        // Counted once the whole body is in, so a frame that Apply then refuses is still in the
        // totals.
        ++frames_;
        bytes_ += sizeof header_bytes + body_.size();
        if (!tiles_.Apply(header, body_.data(), body_.size(), &error))
            return Stop(error);
        Write(tiles_.Picture());
        return true;
    }

    // Reads one access unit behind its length header. It may yield no picture or several, since
    // the decoder can hold pictures back, so Write is passed as a callback.
    bool ReadH264Frame() {
        uint8_t length_bytes[kH264FrameHeaderSize];
        if (!client_.ReceiveExactly(length_bytes, sizeof length_bytes))
            return Stop("the host ended the stream");
        const uint32_t length = ParseH264FrameHeader(length_bytes);
        // An access unit is never larger than the raw picture the host asked for.
        const uint64_t largest =
            std::min<uint64_t>((uint64_t{options_.width} + 1) * (uint64_t{options_.height} + 1) * 3,
                               kMaxPicturePixels * 3);
        if (length == 0 || length > largest)
            return Stop("an access unit of " + std::to_string(length) + " bytes is refused");
        body_.resize(length);
        if (!client_.ReceiveExactly(body_.data(), body_.size()))
            return Stop("the host ended the stream inside a frame");
        ++frames_;
        bytes_ += sizeof length_bytes + body_.size();
        // Written before decoding and without the length header, so the file also holds an access
        // unit that the decoder refuses.
        if (raw_.is_open())
            raw_.write(reinterpret_cast<const char*>(body_.data()),
                       static_cast<std::streamsize>(body_.size()));
        std::string error;
        if (!h264_.Decode(
                body_.data(), body_.size(), [this](const RgbPicture& picture) { Write(picture); },
                &error)) {
            return Stop(error);
        }
        return true;
    }

    // Stores a picture under the next number. The counter rises only after a successful write, so
    // if screen-00002.png fails, the next picture tries that name again. A failed write is
    // reported but does not stop the stream.
    void Write(const RgbPicture& picture) {
        char name[32];
        std::snprintf(name, sizeof name, "screen-%05d.png", pictures_ + 1);
        if (!WriteRgbPng(options_.out / name, picture.width, picture.height, picture.rgb.data(),
                         static_cast<std::ptrdiff_t>(picture.width) * 3)) {
            Fail("cannot write " + (options_.out / name).string());
            return;
        }
        ++pictures_;
        width_ = picture.width;
        height_ = picture.height;
        // True once per session, because a failed write has already returned and the counter never
        // falls. Down and up go out at the same point with the default pointer_id, so they form
        // one tap; they are sent through phone_, not client_.
        if (pictures_ == 1 && options_.touch) {
            const auto [x, y] = *options_.touch;
            phone_.Send(MakeTouchCommand(x, y, kContactDown));
            phone_.Send(MakeTouchCommand(x, y, kContactUp));
            std::printf("touched %.3f, %.3f\n", x, y);
        }
    }

    PhoneClient& phone_;
    const Options& options_;
    FeatureClient client_;
    TileStreamDecoder tiles_;
    H264StreamDecoder h264_;
    std::ofstream raw_;
    std::vector<uint8_t> body_;
    int frames_ = 0;
    uint64_t bytes_ = 0;
    int pictures_ = 0;
    // Size of the last picture written, as the stream gave it, which need not be the size
    // requested.
    int width_ = 0;
    int height_ = 0;
};

}  // namespace

int RunScreenCommand(PhoneClient& phone, const std::vector<std::string>& words) {
    int usage_code = 2;
    auto options = ParseOptions(words, &usage_code);
    if (!options)
        return usage_code;
    // The session refers to options, which lives until Run has returned.
    return ScreenSession(phone, *options).Run();
}

std::vector<uint8_t> MakeScreenRequest(uint8_t codec, uint32_t width, uint32_t height,
                                       uint32_t rate) {
    FeatureStart start;
    start.command = kCmdScreenStream;
    start.link_kind = kLinkWifiStream;
    start.codec = codec;
    start.width = width;
    start.height = height;
    start.rate = rate;
    return SerializeFeatureStart(start);
}

// Does not check x and y; ParseFraction has done so for --touch. The span points at the local
// contact, so the bytes must be serialized before returning.
std::vector<uint8_t> MakeTouchCommand(float x, float y, uint32_t flags, uint32_t pointer_id) {
    const ContactRecord contact{pointer_id, flags, x, y};
    return SerializeTouchCommand(kCmdTouch, std::span<const ContactRecord>(&contact, 1));
}

}  // namespace quivan::phone
