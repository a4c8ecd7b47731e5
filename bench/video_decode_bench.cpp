// Video from the phone, decode to picture area: the time per 1280 x 720 picture that the
// framecodec decoder takes to parse, decode and write a picture as RGB rows into the 8 MiB
// picture area, without the 33 ms pause it takes after each picture in the host (the pause
// is set to 0 through the library's testing hook). Measured for whole pictures per call, for
// the phone's chunks of random sizes, and through the host's decoder thread (chunk queue,
// decoder loop, the picture area in real shared memory); against the ffmpeg program decoding
// the same stream to RGB on one thread. Prints its figures.
//
// Usage: video_decode_bench [pictures]   (default 250; needs ffmpeg on the PATH)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "framecodec/framecodec.h"
#include "framecodec/framecodec_testing.h"
#include "framecodec/h264_decoder.h"
#include "host/connection/frame_queue.h"
#include "host/features/video/video_decoder_loop.h"
#include "host/features/video/video_renderer_bridge.h"
#include "platform/linux/posix_process.h"
#include "platform/linux/posix_shared_objects.h"
#include "tools/phone/annexb_stream.h"

namespace quivan {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void PrintRow(const char* what, double total_ms, int pictures) {
    const double per_picture = total_ms / pictures;
    std::printf("  %-52s %7.3f ms/picture  %7.1f pictures/s  (with the 33 ms pause: %5.1f/s)\n",
                what, per_picture, 1000.0 / per_picture, 1000.0 / (per_picture + 33.0));
}

// The exports as the decoder thread sees them, counting the chunks it decodes.
class CountingExportsDecoder : public VideoPictureDecoder {
public:
    bool Init(uint8_t* picture_area) override { return framecodec::H264DecoderInit(picture_area); }
    bool Decode(const uint8_t* data, int length, int* width, int* height) override {
        const bool written = framecodec::H264Decode(data, length, width, height);
        std::lock_guard lock(lock_);
        ++decoded_;
        pictures_ += written ? 1 : 0;
        changed_.notify_all();
        return written;
    }
    void Release() override { framecodec::H264DecoderRelease(); }

    void WaitForChunks(uint64_t count) {
        std::unique_lock lock(lock_);
        changed_.wait(lock, [&] { return decoded_ >= count; });
    }
    uint64_t Pictures() {
        std::lock_guard lock(lock_);
        return pictures_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    uint64_t decoded_ = 0;
    uint64_t pictures_ = 0;
};

// Each call gets `cut` bytes (0: one access unit); returns the pictures written.
uint64_t DecodeAll(const phone::AnnexBStream& stream, size_t cut, std::vector<uint8_t>& area) {
    framecodec::H264Decoder decoder(area.size(), std::chrono::milliseconds(0));
    if (!decoder.Init(area.data()))
        return 0;
    int width = 0;
    int height = 0;
    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> size(1, cut > 0 ? cut : 1);
    size_t picture = 0;
    for (size_t at = 0; at < stream.bytes.size();) {
        size_t end = 0;
        if (cut == 0) {
            ++picture;
            end = picture < stream.picture_starts.size() ? stream.picture_starts[picture]
                                                         : stream.bytes.size();
        } else {
            end = std::min(stream.bytes.size(), at + size(random));
        }
        decoder.Decode(stream.bytes.data() + at, static_cast<int>(end - at), &width, &height);
        at = end;
    }
    if (width != kWidth || height != kHeight)
        std::printf("  (the last picture was %d x %d)\n", width, height);
    return decoder.PictureCount();
}

void BenchHostDecoderThread(const phone::AnnexBStream& stream) {
    PosixSharedObjects objects;
    PosixProcessPort processes;
    // Objects of their own, beside any host of this user; no renderer reads them.
    VideoRendererSettings settings = RendererSettingsFor("/bin", kDefaultVideoBridgePortBase);
    const std::string suffix = "_bench" + std::to_string(getpid());
    settings.names.picture_area += suffix;
    settings.names.command_area += suffix;
    settings.names.command_event += suffix;
    settings.program = "/bin/true";
    settings.arguments.clear();
    settings.exit_wait = std::chrono::milliseconds(1000);
    VideoRendererBridge bridge(objects, processes, settings);
    std::string why;
    if (!bridge.Start(&why)) {
        std::printf("  the host's decoder thread: %s\n", why.c_str());
        return;
    }
    CountingExportsDecoder decoder;
    FrameQueue chunks(3, 1024000);
    ManualResetEvent chunk_ready;
    ManualResetEvent stop;
    VideoChunkCredits credits(3);
    VideoDecoderLoop loop(decoder, chunks, chunk_ready, stop, bridge, credits);
    std::thread thread([&] { loop.Run(); });
    const auto start = Clock::now();
    const size_t count = stream.picture_starts.size();
    for (size_t i = 0; i < count; ++i) {
        const size_t begin = stream.picture_starts[i];
        const size_t end = i + 1 < count ? stream.picture_starts[i + 1] : stream.bytes.size();
        credits.Acquire();
        chunks.PushFrame(stream.bytes.data() + begin, static_cast<uint32_t>(end - begin));
        chunk_ready.Set();
        // One chunk at a time, as a phone at its frame rate gives them.
        decoder.WaitForChunks(i + 1);
    }
    const double total = MillisecondsSince(start);
    stop.Set();
    chunk_ready.Set();
    thread.join();
    bridge.Shutdown();
    PrintRow("host decoder thread (queue + loop + shared memory)", total,
             static_cast<int>(std::max<uint64_t>(1, decoder.Pictures())));
}

void BenchFfmpegProgram(const std::filesystem::path& video, int pictures) {
    const std::string command = "ffmpeg -loglevel error -threads 1 -i " + video.string() +
                                " -f rawvideo -pix_fmt rgb24 -y /dev/null";
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) {
        std::printf("  ffmpeg program: failed\n");
        return;
    }
    PrintRow("ffmpeg program, 1 thread, to RGB (with its start-up)", MillisecondsSince(start),
             pictures);
}

void BenchStream(const std::filesystem::path& folder, const char* name, const std::string& source,
                 int pictures) {
    const std::filesystem::path video = folder / "stream.h264";
    const std::string make = "ffmpeg -loglevel error -y -f lavfi -i " + source + " -frames:v " +
                             std::to_string(pictures) + " -c:v libx264 -bsf:v h264_mp4toannexb " +
                             video.string();
    if (std::system(make.c_str()) != 0) {
        std::printf("ffmpeg cannot make the %s\n", name);
        return;
    }
    std::ifstream file(video, std::ios::binary);
    auto stream = phone::ReadAnnexBStream(
        {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()});
    if (!stream) {
        std::printf("the %s holds no picture\n", name);
        return;
    }
    std::printf("%s: %zu pictures, %.0f kbit/s at 25 pictures/s:\n", name,
                stream->picture_starts.size(),
                stream->bytes.size() * 8.0 * 25 / 1000 / stream->picture_starts.size());
    std::vector<uint8_t> area(framecodec::kDecoderPictureAreaBytes);
    DecodeAll(*stream, 0, area);  // warms the caches and the allocator
    auto start = Clock::now();
    uint64_t written = DecodeAll(*stream, 0, area);
    PrintRow("H264Decode, one picture per call", MillisecondsSince(start),
             static_cast<int>(std::max<uint64_t>(1, written)));
    for (size_t cut : {size_t{1024}, size_t{32768}}) {
        start = Clock::now();
        written = DecodeAll(*stream, cut, area);
        char what[80];
        std::snprintf(what, sizeof what, "H264Decode, chunks of 1 to %zu bytes", cut);
        PrintRow(what, MillisecondsSince(start), static_cast<int>(std::max<uint64_t>(1, written)));
    }
    BenchHostDecoderThread(*stream);
    BenchFfmpegProgram(video, static_cast<int>(stream->picture_starts.size()));
}

int Run(int pictures) {
    char pattern[] = "/tmp/quivan-video-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::printf("cannot make a folder\n");
        return 1;
    }
    const std::filesystem::path folder = pattern;
    std::printf(
        "Decode into the 8 MiB picture area, %d x %d, the 33 ms pause after each picture "
        "off:\n",
        kWidth, kHeight);
    framecodec::SetDecoderPauseAfterPicture(std::chrono::milliseconds(0));
    BenchStream(folder, "test pattern (libx264 defaults)", "testsrc=size=1280x720:rate=25",
                pictures);
    // Noise in every picture, as a camera gives it, at a camera's bit rate.
    BenchStream(folder, "noisy test pattern (libx264 -b:v 4M)",
                "testsrc=size=1280x720:rate=25,noise=alls=24:allf=t -b:v 4M", pictures);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}

}  // namespace
}  // namespace quivan

int main(int argc, char** argv) {
    const int pictures = argc > 1 ? std::max(10, std::atoi(argv[1])) : 250;
    return quivan::Run(pictures);
}
